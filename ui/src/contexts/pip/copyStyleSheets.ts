import { THEME_CLASSES, type ThemeId } from '../../theme/themes';

/**
 * Copies the page's style sheets into another document: rules as text where they can be read, a link
 * to the sheet where the browser keeps its rules private (another origin).
 */
export function copyStyleSheets(source: Document, target: Document): void {
  for (const sheet of Array.from(source.styleSheets)) {
    let rules: string | null;
    try {
      rules = Array.from(sheet.cssRules, (rule) => rule.cssText).join('\n');
    } catch {
      rules = null;
    }
    if (rules !== null) {
      const style = target.createElement('style');
      if (sheet.media.mediaText) style.media = sheet.media.mediaText;
      style.textContent = rules;
      target.head.appendChild(style);
    } else if (sheet.href) {
      const link = target.createElement('link');
      link.rel = 'stylesheet';
      link.href = sheet.href;
      if (sheet.media.mediaText) link.media = sheet.media.mediaText;
      target.head.appendChild(link);
    }
  }
}

/** Puts the theme's class (and only it) on a root element, as the theme service does for the page. */
export function applyThemeClass(root: HTMLElement, theme: ThemeId): void {
  for (const name of THEME_CLASSES) root.classList.toggle(name, name === theme);
}
