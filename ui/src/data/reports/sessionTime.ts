import { MINUTE_MS, parseTimestamp } from './calendar';

/** The parts of a focus session row that the report figures read. */
export interface SessionTimes {
  duration_minutes: unknown;
  started_at: unknown;
  ended_at?: unknown;
}

/** The session's start instant, or null when the row is not valid (no readable start). */
export function sessionStart(row: SessionTimes): number | null {
  return parseTimestamp(row.started_at);
}

/** A session's minutes: the stored duration when it is a finite number of at least 0, else 0. */
export function sessionMinutes(row: SessionTimes): number {
  const minutes = row.duration_minutes;
  return typeof minutes === 'number' && Number.isFinite(minutes) && minutes >= 0 ? minutes : 0;
}

export interface Interval {
  start: number;
  end: number;
}

/**
 * The time a session covers: from its start for its minutes. A stored end only decides whether there
 * is one (missing, or after the start); an end at or before the start marks an impossible row.
 */
export function sessionInterval(row: SessionTimes): Interval | null {
  const start = sessionStart(row);
  const minutes = sessionMinutes(row);
  if (start === null || !(minutes > 0)) return null;
  if (row.ended_at !== undefined && row.ended_at !== null) {
    const end = parseTimestamp(row.ended_at);
    if (end === null || end <= start) return null;
  }
  return { start, end: start + minutes * MINUTE_MS };
}

/**
 * The rows cut to [from, to] (to included to the millisecond): rows without an interval or without
 * overlap drop out, rows inside stay as they are, rows across a bound become copies holding only the
 * overlapping part.
 */
export function clipSessions<Row extends SessionTimes>(rows: readonly Row[], from: Date | number, to: Date | number): Row[] {
  const lower = from.valueOf();
  const upper = to.valueOf() + 1;
  if (!Number.isFinite(lower) || !Number.isFinite(upper) || lower > upper - 1) return [];
  const clipped: Row[] = [];
  for (const row of rows) {
    const interval = sessionInterval(row);
    if (!interval) continue;
    const start = Math.max(interval.start, lower);
    const end = Math.min(interval.end, upper);
    if (end <= start) continue;
    if (start === interval.start && end === interval.end) clipped.push(row);
    else {
      clipped.push({
        ...row,
        started_at: new Date(start).toISOString(),
        ended_at: new Date(end).toISOString(),
        duration_minutes: (end - start) / MINUTE_MS,
      });
    }
  }
  return clipped;
}

/** The sum of the minutes of the valid rows. */
export function totalMinutes(rows: readonly SessionTimes[]): number {
  let total = 0;
  for (const row of rows) if (sessionStart(row) !== null) total += sessionMinutes(row);
  return total;
}
