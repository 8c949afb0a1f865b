import { act, renderHook } from '@testing-library/react';
import { createElement, type ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider, useLanguage } from '../contexts/LanguageContext';
import { DICTIONARIES } from './dictionaries';
import { buildLabelLists, useLabelLists } from './labelLists';
import { LANGUAGES } from './languages';
import { lookup } from './translate';

afterEach(() => {
  vi.restoreAllMocks();
  window.localStorage.clear();
});

describe('buildLabelLists', () => {
  it.each([
    ['en', ['MON', 'SUN'], ['Jan', 'Dec'], ['January', 'December']],
    ['pt', ['SEG', 'DOM'], ['Jan', 'Dez'], ['Janeiro', 'Dezembro']],
    ['es', ['LUN', 'DOM'], ['Ene', 'Dic'], ['Enero', 'Diciembre']],
  ] as const)('%s: Monday and January first, Sunday and December last', (language, days, short, full) => {
    const lists = buildLabelLists((key) => lookup(DICTIONARIES, language, key));
    expect([lists.weekdaysShort[0], lists.weekdaysShort[6]]).toEqual(days);
    expect([lists.monthsShort[0], lists.monthsShort[11]]).toEqual(short);
    expect([lists.monthsFull[0], lists.monthsFull[11]]).toEqual(full);
  });

  it('every language has its own text for every label, none falling back to a key', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    for (const language of LANGUAGES) {
      const { weekdaysShort, monthsShort, monthsFull } = buildLabelLists((key) =>
        lookup(DICTIONARIES, language, key),
      );
      expect([weekdaysShort.length, monthsShort.length, monthsFull.length]).toEqual([7, 12, 12]);
      for (const list of [weekdaysShort, monthsShort, monthsFull]) {
        expect(new Set(list).size).toBe(list.length);
        expect(list.every((label) => label !== '' && !label.includes('.'))).toBe(true);
      }
    }
    expect(warn).not.toHaveBeenCalled();
  });
});

describe('useLabelLists', () => {
  it('follows the language service and keeps the same lists while the language stays', () => {
    window.localStorage.setItem('deep-work-language', 'en');
    const wrapper = ({ children }: { children: ReactNode }) => createElement(LanguageProvider, null, children);
    const { result, rerender } = renderHook(() => ({ lists: useLabelLists(), service: useLanguage() }), { wrapper });
    const first = result.current.lists;
    expect(first.weekdaysShort[0]).toBe('MON');

    rerender();
    expect(result.current.lists).toBe(first);

    act(() => result.current.service.setLanguage('es'));
    expect(result.current.lists.weekdaysShort).toEqual(['LUN', 'MAR', 'MIÉ', 'JUE', 'VIE', 'SÁB', 'DOM']);
    expect(result.current.lists.monthsFull[4]).toBe('Mayo');
  });
});
