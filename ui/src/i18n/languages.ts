export type Language = 'en' | 'pt' | 'es';
export type TimeFormat = 'auto' | '24h' | '12h';

export const LANGUAGES: readonly Language[] = ['en', 'pt', 'es'];
export const LANGUAGE_KEY = 'deep-work-language';
export const TIME_FORMAT_KEY = 'deep-work-time-format';

const DOCUMENT_LANG: Record<Language, string> = { en: 'en', pt: 'pt-BR', es: 'es' };
const HOUR_LOCALE: Record<Language, string> = { en: 'en-US', pt: 'pt-BR', es: 'es-ES' };

export function isLanguage(value: unknown): value is Language {
  return value === 'en' || value === 'pt' || value === 'es';
}

/** Any value outside the three codes reads as English. */
export function normalizeLanguage(value: unknown): Language {
  return isLanguage(value) ? value : 'en';
}

export function normalizeTimeFormat(value: unknown): TimeFormat {
  return value === '24h' || value === '12h' ? value : 'auto';
}

export function documentLanguage(language: Language): string {
  return DOCUMENT_LANG[language];
}

export function hourLocale(language: string): string {
  return isLanguage(language) ? HOUR_LOCALE[language] : 'en-US';
}

/** The stored choice when valid; else the first preferred platform language that is one of the three. */
export function detectLanguage(
  stored: string | null,
  preferred: readonly string[] | undefined,
  platformLanguage: string | undefined,
): Language {
  if (isLanguage(stored)) return stored;
  const candidates = preferred && preferred.length > 0 ? preferred : platformLanguage ? [platformLanguage] : [];
  for (const tag of candidates) {
    const base = tag.split(/[-_]/)[0]?.trim().toLowerCase();
    if (isLanguage(base)) return base;
  }
  return 'en';
}
