import { useEffect } from 'react';

// Weights that the page's figures and headings are drawn in but its loading state is not. Asked for
// while the rows load: found only at the first draw with the figures, each would arrive after it and lay
// the whole page out again (the bold face's extended subset first, then the basic one it falls back to).
const FIGURE_FONTS = ['600 16px "Space Grotesk"', '700 16px "Space Grotesk"'];

/** Loads the faces of the page's figures ahead of them. */
export function useFontsAhead(): void {
  useEffect(() => {
    if (typeof document === 'undefined' || !document.fonts) return;
    for (const font of FIGURE_FONTS) document.fonts.load(font, 'A').catch(() => undefined);
  }, []);
}
