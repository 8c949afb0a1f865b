export type GlyphName = 'grip' | 'more' | 'play' | 'check' | 'clock' | 'chevron-down';
export type GlyphSize = 10 | 12 | 13 | 16;

/**
 * A small line icon drawn by the stylesheet in the current text colour. One element and no SVG tree, for
 * the icons of list rows that a page shows by the hundred; elsewhere the icon components are used.
 */
export function Glyph({ name, size }: { name: GlyphName; size: GlyphSize }) {
  return <span aria-hidden="true" className={`dw-glyph dw-glyph-${size} dw-glyph-${name}`} />;
}

/**
 * The classes that draw the same icon as the first box of the element that carries them (a row's icon
 * button), with no element of its own: a row of the week grid has four such buttons, two hundred rows a
 * page. The drawn box is empty, so it adds nothing to the element's accessible name.
 */
export function glyphClasses(name: GlyphName, size: GlyphSize): string {
  return `dw-glyph-before dw-glyph-${size} dw-glyph-${name}`;
}
