// Focus sessions as a CSV file for spreadsheets: one header row, then one row per session, oldest first.

/** The parts of a focus session the file holds. */
export interface CsvSession {
  started_at: string;
  ended_at: string;
  duration_minutes: number;
  session_type: string;
  is_manual: boolean;
  notes: string | null;
  categories: { name: string } | null;
}

export const SESSIONS_CSV_HEADER = [
  'category',
  'session_type',
  'start_local',
  'end_local',
  'duration_minutes',
  'manual',
  'notes',
] as const;

// A spreadsheet runs a cell that starts with one of these as a formula, so a category or note could
// make it fetch or compute something when the file is opened. Such text cells get a leading "'".
const FORMULA_START = /^[=+\-@]/;

/** One text cell, defused against formulas and quoted when it holds a separator, quote or line break. */
export function csvTextCell(value: string): string {
  const safe = FORMULA_START.test(value) ? `'${value}` : value;
  return /[",\r\n]/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
}

/** An instant in the device's time zone, as "YYYY-MM-DD HH:MM:SS"; empty when it is not a time. */
export function localDateTime(value: string): string {
  const time = new Date(value);
  if (!Number.isFinite(time.getTime())) return '';
  const pad = (n: number) => String(n).padStart(2, '0');
  return (
    `${time.getFullYear()}-${pad(time.getMonth() + 1)}-${pad(time.getDate())} ` +
    `${pad(time.getHours())}:${pad(time.getMinutes())}:${pad(time.getSeconds())}`
  );
}

/**
 * The CSV text (lines end in CRLF, a byte-order mark first so spreadsheets read it as UTF-8).
 * `categoryName` gives the shown name of a stored category name, or of none (null).
 */
export function sessionsCsv(sessions: readonly CsvSession[], categoryName: (stored: string | null) => string): string {
  const ordered = [...sessions].sort((a, b) => Date.parse(a.started_at) - Date.parse(b.started_at));
  const lines = [SESSIONS_CSV_HEADER.join(',')];
  for (const session of ordered) {
    lines.push(
      [
        csvTextCell(categoryName(session.categories?.name ?? null)),
        csvTextCell(session.session_type),
        localDateTime(session.started_at),
        localDateTime(session.ended_at),
        String(Number(session.duration_minutes)),
        session.is_manual ? 'true' : 'false',
        csvTextCell(session.notes ?? ''),
      ].join(','),
    );
  }
  return `\uFEFF${lines.join('\r\n')}\r\n`;
}
