import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { DICTIONARIES } from '../i18n/dictionaries';
import { formatHour as formatHourWith, type FormatHourOptions } from '../i18n/formatHour';
import {
  LANGUAGES,
  LANGUAGE_KEY,
  TIME_FORMAT_KEY,
  detectLanguage,
  documentLanguage,
  normalizeLanguage,
  normalizeTimeFormat,
  type Language,
  type TimeFormat,
} from '../i18n/languages';
import { fillPlaceholders, lookup, type Placeholders } from '../i18n/translate';

export interface LanguageService {
  language: Language;
  languages: readonly Language[];
  setLanguage: (code: string) => void;
  t: (key: string, values?: Placeholders) => string;
  timeFormat: TimeFormat;
  setTimeFormat: (value: string) => void;
  formatHour: (input: Date | number, options?: FormatHourOptions) => string;
}

const LanguageContext = createContext<LanguageService | null>(null);

function readStorage(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStorage(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage unavailable: the choice lasts for this run only.
  }
}

function initialLanguage(): Language {
  const nav = typeof navigator !== 'undefined' ? navigator : undefined;
  return detectLanguage(readStorage(LANGUAGE_KEY), nav?.languages, nav?.language);
}

export function LanguageProvider({ children }: { children: ReactNode }) {
  const [language, setLanguageState] = useState<Language>(initialLanguage);
  const [timeFormat, setTimeFormatState] = useState<TimeFormat>(() =>
    normalizeTimeFormat(readStorage(TIME_FORMAT_KEY)),
  );

  useEffect(() => {
    writeStorage(LANGUAGE_KEY, language);
    document.documentElement.lang = documentLanguage(language);
  }, [language]);

  useEffect(() => {
    writeStorage(TIME_FORMAT_KEY, timeFormat);
  }, [timeFormat]);

  const setLanguage = useCallback((code: string) => setLanguageState(normalizeLanguage(code)), []);
  const setTimeFormat = useCallback((value: string) => setTimeFormatState(normalizeTimeFormat(value)), []);

  const t = useCallback(
    (key: string, values?: Placeholders) => fillPlaceholders(lookup(DICTIONARIES, language, key), values),
    [language],
  );

  const formatHour = useCallback(
    (input: Date | number, options: FormatHourOptions = {}) =>
      formatHourWith(input, { timeFormat, language, ...options }),
    [timeFormat, language],
  );

  const value = useMemo<LanguageService>(
    () => ({ language, languages: LANGUAGES, setLanguage, t, timeFormat, setTimeFormat, formatHour }),
    [language, setLanguage, t, timeFormat, setTimeFormat, formatHour],
  );

  return <LanguageContext.Provider value={value}>{children}</LanguageContext.Provider>;
}

export function useLanguage(): LanguageService {
  const service = useContext(LanguageContext);
  if (!service) throw new Error('useLanguage must be used within LanguageProvider');
  return service;
}

/** Shorthand for components that only need `t`. */
export function useTranslation(): LanguageService['t'] {
  return useLanguage().t;
}
