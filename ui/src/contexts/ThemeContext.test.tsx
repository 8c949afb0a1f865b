import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { THEME_IDS, cycleStepColor, themeColors } from '../theme/themes';
import { ThemeProvider, useTheme } from './ThemeContext';

const wrapper = ({ children }: { children: ReactNode }) => <ThemeProvider>{children}</ThemeProvider>;
const icon = () => document.querySelector<HTMLLinkElement>('link[rel~="icon"]');

beforeEach(() => {
  document.documentElement.className = '';
  document.head.innerHTML = '<link rel="shortcut icon" href="/favicon.svg">';
});
afterEach(() => vi.restoreAllMocks());

describe('theme service', () => {
  it.each([
    ['sepia', 'dark', '', '/favicon-dark.svg'],
    [null, 'dark', '', '/favicon-dark.svg'],
    ['forest', 'forest', 'forest', '/favicon-forest.svg'],
  ])('stored %s starts %s', (stored, theme, rootClass, favicon) => {
    if (stored) window.localStorage.setItem('deep-work-theme', stored);
    const { result } = renderHook(() => useTheme(), { wrapper });
    expect(result.current.theme).toBe(theme);
    expect(document.documentElement.className).toBe(rootClass);
    expect(icon()?.getAttribute('href')).toBe(favicon);
    expect(window.localStorage.getItem('deep-work-theme')).toBe(theme);
  });

  it('switches classes exactly, stores the choice and refuses unknown ids', () => {
    document.documentElement.className = 'app-entry light';
    const { result } = renderHook(() => useTheme(), { wrapper });
    expect(document.documentElement.className).toBe('app-entry');
    let accepted = false;
    act(() => {
      accepted = result.current.setTheme('glacier');
    });
    expect(accepted).toBe(true);
    expect(document.documentElement.className).toBe('app-entry glacier');
    act(() => {
      accepted = result.current.setTheme('sepia');
    });
    expect(accepted).toBe(false);
    expect(result.current.theme).toBe('glacier');
    expect(window.localStorage.getItem('deep-work-theme')).toBe('glacier');
  });

  it('fades the colours only around a switch', () => {
    vi.useFakeTimers();
    try {
      const { result } = renderHook(() => useTheme(), { wrapper });
      act(() => vi.advanceTimersByTime(1000));
      const fading = () => document.documentElement.hasAttribute('data-theme-fading');
      expect(fading()).toBe(false);
      act(() => {
        result.current.setTheme(result.current.theme === 'forest' ? 'latte' : 'forest');
      });
      expect(fading()).toBe(true);
      act(() => vi.advanceTimersByTime(260));
      expect(fading()).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it('adds a page icon when the page has none', () => {
    document.head.innerHTML = '';
    window.localStorage.setItem('deep-work-theme', 'latte');
    renderHook(() => useTheme(), { wrapper });
    expect(icon()?.getAttribute('href')).toBe('/favicon-latte.svg');
  });

  it('uses dark and stores nothing when storage cannot be read', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const { result } = renderHook(() => useTheme(), { wrapper });
    expect(result.current.theme).toBe('dark');
    expect(setItem).not.toHaveBeenCalled();
  });
});

describe('theme palettes', () => {
  it('falls back to dark for unknown themes and to the caller for unknown step kinds', () => {
    expect(themeColors('nope')).toEqual(themeColors('dark'));
    expect(cycleStepColor('forest', 'long_break', '#000')).toBe('#8E917F');
    expect(cycleStepColor('nope', 'subject', '#000')).toBe('#FF3B30');
    expect(cycleStepColor('latte', 'mystery', '#123456')).toBe('#123456');
  });

  it('ships a favicon for every theme', async () => {
    const { existsSync } = await import('node:fs');
    const { resolve } = await import('node:path');
    for (const id of THEME_IDS) expect(existsSync(resolve(__dirname, `../../public/favicon-${id}.svg`))).toBe(true);
  });
});
