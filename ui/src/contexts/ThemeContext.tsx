import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import {
  DEFAULT_THEME,
  THEME_CLASSES,
  THEME_FAVICONS,
  THEME_STORAGE_KEY,
  isThemeId,
  type ThemeId,
} from '../theme/themes';

export interface ThemeService {
  theme: ThemeId;
  setTheme: (id: string) => boolean;
}

const ThemeContext = createContext<ThemeService | null>(null);

function storedTheme(): { theme: ThemeId; storage: boolean } {
  try {
    const value = window.localStorage.getItem(THEME_STORAGE_KEY);
    return { theme: isThemeId(value) ? value : DEFAULT_THEME, storage: true };
  } catch {
    return { theme: DEFAULT_THEME, storage: false };
  }
}

/** While this attribute is on the root the stylesheet fades colours; it stays a little longer than the fade. */
export const THEME_FADING_ATTRIBUTE = 'data-theme-fading';
const THEME_FADE_MS = 250;
let fadeEnd: number | undefined;
let applied: ThemeId | null = null;

function fadeColours(root: HTMLElement): void {
  root.setAttribute(THEME_FADING_ATTRIBUTE, '');
  window.clearTimeout(fadeEnd);
  fadeEnd = window.setTimeout(() => root.removeAttribute(THEME_FADING_ATTRIBUTE), THEME_FADE_MS);
}

/**
 * Sets the theme's class on the root element, stores the id and points the page icon at its favicon.
 * A switch from another theme fades the colours; the page's first theme is drawn at once.
 */
export function applyTheme(theme: ThemeId, store: boolean): void {
  const root = document.documentElement;
  if (applied !== null && applied !== theme) fadeColours(root);
  applied = theme;
  for (const name of THEME_CLASSES) root.classList.toggle(name, name === theme);
  if (store) {
    try {
      window.localStorage.setItem(THEME_STORAGE_KEY, theme);
    } catch {
      // Storage unavailable: the theme lasts for this run only.
    }
  }
  let icon = Array.from(document.querySelectorAll<HTMLLinkElement>('link[rel]')).find((link) =>
    link.relList.contains('icon'),
  );
  if (!icon) {
    icon = document.createElement('link');
    icon.rel = 'icon';
    document.head.appendChild(icon);
  }
  icon.href = THEME_FAVICONS[theme];
}

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [initial] = useState(storedTheme);
  const [theme, setThemeState] = useState<ThemeId>(initial.theme);

  useEffect(() => applyTheme(theme, initial.storage), [theme, initial.storage]);

  const setTheme = useCallback((id: string) => {
    if (!isThemeId(id)) return false;
    setThemeState(id);
    return true;
  }, []);

  const value = useMemo(() => ({ theme, setTheme }), [theme, setTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeService {
  const service = useContext(ThemeContext);
  if (!service) throw new Error('useTheme must be used within ThemeProvider');
  return service;
}
