import { describe, expect, it } from 'vitest';
import { checkImportText } from './importCheck';
import { splitIntoParts } from './importParts';

const good = { format: 'veltumo-export', version: 1, exportedAt: '2026-03-05T10:00:00Z', categories: [], focus_sessions: [] };

describe('import file checks', () => {
  it.each([
    ['a whole export', JSON.stringify(good), null],
    ['an export without some tables', JSON.stringify({ format: 'veltumo-export', version: 1 }), null],
    ['text cut short', JSON.stringify(good).slice(0, -5), 'IMPORT_DAMAGED'],
    ['an empty file', '', 'IMPORT_DAMAGED'],
    ['a list', '[]', 'IMPORT_NOT_EXPORT'],
    ['another format', JSON.stringify({ ...good, format: 'other' }), 'IMPORT_NOT_EXPORT'],
    ['a newer version', JSON.stringify({ ...good, version: 2 }), 'IMPORT_NEWER_VERSION'],
    ['a version as text', JSON.stringify({ ...good, version: '1' }), 'IMPORT_DAMAGED'],
    ['version 0', JSON.stringify({ ...good, version: 0 }), 'IMPORT_DAMAGED'],
    ['a table that is not a list', JSON.stringify({ ...good, focus_sessions: {} }), 'IMPORT_DAMAGED'],
  ])('%s', (_name, text, problem) => {
    expect(checkImportText(text).problem).toBe(problem);
  });
});

describe('import parts', () => {
  it('joins back to the text, each part within the size', () => {
    const text = 'x'.repeat(10) + '😀'.repeat(5) + 'y';
    const parts = splitIntoParts(text, 4);
    expect(parts.join('')).toBe(text);
    expect(parts.every((part) => part.length <= 4 && part.length > 0)).toBe(true);
  });

  it('never cuts a surrogate pair in two', () => {
    // With parts of 3, a cut after "ab" + the first half of the emoji would split it.
    const parts = splitIntoParts('ab😀c', 3);
    expect(parts).toEqual(['ab', '😀c']);
    expect(parts.every((part) => !/[\uD800-\uDBFF]$/.test(part))).toBe(true);
  });

  it('sends an empty text as one part', () => {
    expect(splitIntoParts('')).toEqual(['']);
  });
});
