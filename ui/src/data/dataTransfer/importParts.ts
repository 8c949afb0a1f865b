/** The most characters one staged part holds (the server refuses more). */
export const IMPORT_PART_CHARS = 262_144;
/** The most parts one import may have. */
export const IMPORT_MAX_PARTS = 256;

/**
 * The text cut into parts of at most `size` UTF-16 units, never between the two halves of a surrogate
 * pair (each half alone would not survive the trip as text). An empty text is one empty part.
 */
export function splitIntoParts(text: string, size: number = IMPORT_PART_CHARS): string[] {
  const parts: string[] = [];
  let start = 0;
  while (start < text.length) {
    let end = Math.min(start + size, text.length);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && size > 1 && last >= 0xd800 && last <= 0xdbff) end -= 1;
    parts.push(text.slice(start, end));
    start = end;
  }
  return parts.length > 0 ? parts : [''];
}
