import { afterEach, describe, expect, it, vi } from 'vitest';
import { detectLanguage } from './languages';
import { formatHour, usesTwelveHours } from './formatHour';
import { fillPlaceholders, lookup } from './translate';

afterEach(() => vi.restoreAllMocks());

const dictionaries = {
  en: { common: { loading: 'Loading…', onlyEnglish: 'English only' }, reports: { table: { date: 'Date' } } },
  pt: { common: { loading: 'Carregando…' }, reports: { table: { date: 'Data' } } },
  es: { common: 'flat text', reports: { table: {} } },
};

describe('lookup', () => {
  it.each([
    ['pt', 'common.loading', 'Carregando…'],
    ['pt', 'reports.table.date', 'Data'],
    ['pt', 'common.onlyEnglish', 'English only'],
    ['es', 'common.loading', 'Loading…'],
    ['es', 'reports.table.date', 'Date'],
    ['en', 'reports.table', 'reports.table'],
  ] as const)('%s %s → %s', (language, key, text) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(lookup(dictionaries, language, key)).toBe(text);
  });

  it('shows a missing key itself and warns once per lookup', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(lookup(dictionaries, 'pt', 'common.lodaing')).toBe('common.lodaing');
    expect(warn).toHaveBeenCalledWith('useTranslation: no translation found for "common.lodaing"');
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it('does not walk into inherited object members', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(lookup(dictionaries, 'en', 'common.toString')).toBe('common.toString');
  });
});

describe('placeholders', () => {
  it.each([
    ['Use a value between {min} and {max}.', { min: 1, max: 600 }, 'Use a value between 1 and 600.'],
    ['{day} and {day}', { day: 'MON' }, 'MON and {day}'],
    ['{label} costs $&', { label: '$1' }, '$1 costs $&'],
    ['no names', undefined, 'no names'],
  ])('%s', (text, values, want) => {
    expect(fillPlaceholders(text, values)).toBe(want);
  });
});

describe('language detection', () => {
  it.each([
    [null, ['fr-FR', 'es-MX'], undefined, 'es'],
    [null, ['pt_BR'], undefined, 'pt'],
    [null, ['de-DE', 'fr-FR'], undefined, 'en'],
    [null, undefined, ' PT-br', 'pt'],
    [null, [], 'es', 'es'],
    ['pt', ['es-ES'], 'es', 'pt'],
    ['de', ['es-ES'], 'es', 'es'],
  ] as const)('stored %s, preferred %j, platform %s → %s', (stored, preferred, platform, want) => {
    expect(detectLanguage(stored, preferred, platform)).toBe(want);
  });
});

describe('hour formatter', () => {
  const never12 = () => false;
  const unknown = () => null;
  it.each([
    [0, { timeFormat: '12h', compact: true }, '12am'],
    [12, { timeFormat: '12h', compact: true }, '12pm'],
    [9, { timeFormat: '12h', minutes: 5 }, '9:05 AM'],
    [23, { timeFormat: '12h', minutes: 59 }, '11:59 PM'],
    [13, { timeFormat: '24h', minutes: 5 }, '13:05'],
    [9, { timeFormat: '24h', compact: true }, '09h'],
    [-1, { timeFormat: '24h' }, '23:00'],
    [49, { timeFormat: '24h' }, '01:00'],
  ] as const)('hour %s with %j → %s', (hour, options, want) => {
    expect(formatHour(hour, options, never12)).toBe(want);
  });

  it('formats a date by its local hour and minutes', () => {
    expect(formatHour(new Date(2026, 0, 5, 14, 7), { timeFormat: '12h' })).toBe('2:07 PM');
  });

  it('asks the platform for the language locale under auto, and a stored choice overrides it', () => {
    const asked: string[] = [];
    const probe = (locale: string) => {
      asked.push(locale);
      return locale === 'en-US';
    };
    expect(usesTwelveHours('auto', 'pt', probe)).toBe(false);
    expect(usesTwelveHours('auto', 'en', probe)).toBe(true);
    expect(usesTwelveHours('auto', 'xx', probe)).toBe(true);
    expect(asked).toEqual(['pt-BR', 'en-US', 'en-US']);
    expect(usesTwelveHours('24h', 'en', probe)).toBe(false);
    expect(usesTwelveHours('12h', 'pt', probe)).toBe(true);
    expect(asked).toHaveLength(3);
  });

  it('uses 12 hours for English only when the platform cannot tell', () => {
    expect(usesTwelveHours('auto', 'en', unknown)).toBe(true);
    expect(usesTwelveHours('auto', 'es', unknown)).toBe(false);
  });
});
