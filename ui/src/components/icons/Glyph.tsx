export type GlyphName = 'grip' | 'more' | 'play' | 'check' | 'clock' | 'chevron-down';
export type GlyphSize = 10 | 12 | 13 | 16;

/**
 * The classes that draw a small line icon in the current text colour as the first box of the element that
 * carries them (a row's icon button), with no element of its own and no SVG tree: a row of the week grid
 * has four such buttons, two hundred rows a page. The drawn box is empty, so it adds nothing to the
 * element's accessible name.
 */
export function glyphClasses(name: GlyphName, size: GlyphSize): string {
  return `dw-glyph-before dw-glyph-${size} dw-glyph-${name}`;
}
