import { describe, expect, it } from 'vitest';
import { csvTextCell, sessionsCsv, type CsvSession } from './sessionsCsv';

/** A plain RFC 4180 reader, to see the file as a spreadsheet would. */
function readCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        cell += '"';
        i += 1;
      } else if (c === '"') quoted = false;
      else cell += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') {
      row.push(cell);
      cell = '';
    } else if (c === '\r' && text[i + 1] === '\n') {
      row.push(cell);
      rows.push(row);
      row = [];
      cell = '';
      i += 1;
    } else cell += c;
  }
  return rows;
}

const at = (day: number, hour: number, minute: number) => new Date(2026, 2, day, hour, minute, 0).toISOString();

const session = (overrides: Partial<CsvSession>): CsvSession => ({
  started_at: at(5, 9, 30),
  ended_at: at(5, 9, 55),
  duration_minutes: 25,
  session_type: 'pomodoro',
  is_manual: false,
  notes: null,
  categories: { name: 'Reading' },
  ...overrides,
});

describe('sessions CSV', () => {
  it('writes a header and one row per session, oldest first, in local time', () => {
    const text = sessionsCsv(
      [
        session({ started_at: at(6, 23, 50), ended_at: at(7, 0, 15), duration_minutes: 24.5, categories: null }),
        session({}),
      ],
      (name) => name ?? 'Uncategorized',
    );
    expect(text.startsWith('\uFEFF')).toBe(true);
    expect(readCsv(text.slice(1))).toEqual([
      ['category', 'session_type', 'start_local', 'end_local', 'duration_minutes', 'manual', 'notes'],
      ['Reading', 'pomodoro', '2026-03-05 09:30:00', '2026-03-05 09:55:00', '25', 'false', ''],
      ['Uncategorized', 'pomodoro', '2026-03-06 23:50:00', '2026-03-07 00:15:00', '24.5', 'false', ''],
    ]);
  });

  it('keeps separators, quotes and line breaks inside a cell', () => {
    const text = sessionsCsv([session({ categories: { name: 'a,"b"' }, notes: 'line one\r\nline "two"' })], (n) => n ?? '');
    const [, row] = readCsv(text.slice(1));
    expect(row?.[0]).toBe('a,"b"');
    expect(row?.[6]).toBe('line one\r\nline "two"');
  });

  it.each([
    ['=HYPERLINK("x")', `"'=HYPERLINK(""x"")"`],
    ['+1', "'+1"],
    ['-2', "'-2"],
    ['@SUM(A1)', "'@SUM(A1)"],
    ['a=b', 'a=b'],
    ['', ''],
  ])('defuses formulas in text cells: %s', (value, cell) => {
    expect(csvTextCell(value)).toBe(cell);
  });
});
