// Texts the entry shows before the language service runs, in the boot language.

export type BootLanguage = 'pt' | 'en' | 'es';

export interface EntryTexts {
  loading: string;
  error: string;
  retry: string;
  title: string;
}

export const ENTRY_TEXTS: Record<BootLanguage, EntryTexts> = {
  pt: {
    loading: 'Carregando Veltumo…',
    error: 'Não foi possível abrir o app.',
    retry: 'Tentar novamente',
    title: 'Veltumo — um espaço para focar',
  },
  en: {
    loading: 'Loading Veltumo…',
    error: 'The app could not be opened.',
    retry: 'Try again',
    title: 'Veltumo — a focused place to work',
  },
  es: {
    loading: 'Cargando Veltumo…',
    error: 'No se pudo abrir la aplicación.',
    retry: 'Intentar de nuevo',
    title: 'Veltumo — un espacio para concentrarte',
  },
};

export const LANGUAGE_STORAGE_KEY = 'deep-work-language';

function isBootLanguage(value: unknown): value is BootLanguage {
  return value === 'pt' || value === 'en' || value === 'es';
}

/** Maps a platform language tag to one of the three: "pt…" and "es…" prefixes, else English. */
export function languageFromTag(tag: string | undefined | null): BootLanguage {
  const lower = (tag ?? '').toLowerCase();
  if (lower.startsWith('pt')) return 'pt';
  if (lower.startsWith('es')) return 'es';
  return 'en';
}

/** The stored choice when valid, else the first preferred platform language. */
export function bootLanguage(
  stored: string | null,
  preferred: readonly string[] | undefined,
  platformLanguage: string | undefined,
): BootLanguage {
  if (isBootLanguage(stored)) return stored;
  const first = preferred && preferred.length > 0 ? preferred[0] : platformLanguage;
  return languageFromTag(first);
}

export function readStoredLanguage(): string | null {
  try {
    return window.localStorage.getItem(LANGUAGE_STORAGE_KEY);
  } catch {
    return null;
  }
}

export function currentBootLanguage(): BootLanguage {
  const nav = typeof navigator !== 'undefined' ? navigator : undefined;
  return bootLanguage(readStoredLanguage(), nav?.languages, nav?.language);
}
