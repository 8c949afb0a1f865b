import { useEffect } from 'react';

// Weights that the page's figures and headings are drawn in but its loading state is not. Found only at
// the first draw with the figures, each would arrive after it and lay the whole page out again (the bold
// face's extended subset first, then the basic one it falls back to).
const FIGURE_FONTS = ['600 16px "Space Grotesk"', '700 16px "Space Grotesk"'];

/**
 * What the page's first draw with the figures needs whatever the rows hold, made ready while the rows
 * load: the faces of its figures, and the platform's hour display, whose first answer (a date formatter
 * built for the locale) would otherwise be asked in the middle of the figures' computing.
 */
export function usePreparedWhileLoading(formatHour: (hour: number) => string): void {
  useEffect(() => {
    formatHour(0);
    if (typeof document === 'undefined' || !document.fonts) return;
    for (const font of FIGURE_FONTS) document.fonts.load(font, 'A').catch(() => undefined);
  }, [formatHour]);
}
