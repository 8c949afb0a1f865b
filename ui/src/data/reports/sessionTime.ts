import { MINUTE_MS, parseTimestamp } from './calendar';
import { DAY_MS } from './civilDays';
import { localClock } from './localClock';

/** The parts of a focus session row that the report figures read. */
export interface SessionTimes {
  duration_minutes: unknown;
  started_at: unknown;
  ended_at?: unknown;
}

/** A session's minutes: the stored duration when it is a finite number of at least 0, else 0. */
export function sessionMinutes(row: SessionTimes): number {
  const stored = row.duration_minutes;
  return typeof stored === 'number' && Number.isFinite(stored) && stored >= 0 ? stored : 0;
}

/** The end of the row's interval, or null when it has none (no minutes, or a stored end not after the start). */
function intervalEnd(row: SessionTimes, start: number, minutes: number): number | null {
  if (!(minutes > 0)) return null;
  const stored = row.ended_at;
  if (stored !== undefined && stored !== null) {
    const storedEnd = parseTimestamp(stored);
    // A stored end only decides whether there is an interval: missing, or after the start.
    if (storedEnd === null || storedEnd <= start) return null;
  }
  return start + minutes * MINUTE_MS;
}

/**
 * What the figures read from each row of a list, one entry per row. Invalid rows (no readable start)
 * hold NaN in `start`, `startWall` and `day`. The interval's end is read only for rows that a range
 * needs (see `intervalEndAt`): most rows lie far from every range, and their stored end (read only to
 * tell whether there is an interval) would cost as much as their start.
 */
export interface ListTimes {
  start: Float64Array;
  /** End of each row's interval, NaN when it has none; UNREAD until `intervalEndAt` reads it. */
  end: Float64Array;
  minutes: Float64Array;
  /** The start's local wall-clock time (see `localClock`). */
  startWall: Float64Array;
  /** The local day number of the start (see `civilDays`). */
  day: Float64Array;
}

const UNREAD = Number.NEGATIVE_INFINITY;

function emptyTimes(count: number): ListTimes {
  return {
    start: new Float64Array(count),
    end: new Float64Array(count).fill(UNREAD),
    minutes: new Float64Array(count),
    startWall: new Float64Array(count),
    day: new Float64Array(count),
  };
}

// A list is a read-only snapshot, so what is read from its rows is kept with the list: every figure
// walks the same rows, and reading a timestamp or a local day is the costly part of each walk.
const timesOfList = new WeakMap<readonly SessionTimes[], ListTimes>();

/** What the figures read from each row of a list, read once per list. */
export function listTimes(rows: readonly SessionTimes[]): ListTimes {
  let found = timesOfList.get(rows);
  if (found) return found;
  found = emptyTimes(rows.length);
  const clock = localClock();
  for (let index = 0; index < rows.length; index += 1) {
    const row = rows[index]!;
    const start = parseTimestamp(row.started_at);
    const minutes = sessionMinutes(row);
    found.minutes[index] = minutes;
    if (start === null) {
      found.start[index] = found.end[index] = found.startWall[index] = found.day[index] = NaN;
      continue;
    }
    const wall = clock.wall(start);
    found.start[index] = start;
    if (!(minutes > 0)) found.end[index] = NaN;
    found.startWall[index] = wall;
    found.day[index] = Math.floor(wall / DAY_MS);
  }
  timesOfList.set(rows, found);
  return found;
}

/** The end of the interval of a list's row (NaN when it has none), read on first use. */
export function intervalEndAt(rows: readonly SessionTimes[], times: ListTimes, index: number): number {
  let end = times.end[index]!;
  if (end === UNREAD) {
    const start = times.start[index]!;
    end = Number.isNaN(start) ? NaN : (intervalEnd(rows[index]!, start, times.minutes[index]!) ?? NaN);
    times.end[index] = end;
  }
  return end;
}

/** The session's start instant, or null when the row is not valid (no readable start). */
export function sessionStart(row: SessionTimes): number | null {
  return parseTimestamp(row.started_at);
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
  const start = parseTimestamp(row.started_at);
  if (start === null) return null;
  const end = intervalEnd(row, start, sessionMinutes(row));
  return end === null ? null : { start, end };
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
  const source = listTimes(rows);
  // Rows whose start and minutes put them outside the range drop out whatever their stored end says.
  const near: number[] = [];
  for (let index = 0; index < rows.length; index += 1) {
    const rowStart = source.start[index]!;
    // NaN (no start) fails the test.
    if (rowStart < upper && rowStart + source.minutes[index]! * MINUTE_MS > lower) near.push(index);
  }
  const clipped: Row[] = [];
  const kept = emptyTimes(near.length);
  let clock: ReturnType<typeof localClock> | null = null;
  for (const index of near) {
    const rowStart = source.start[index]!;
    const rowEnd = intervalEndAt(rows, source, index);
    if (Number.isNaN(rowEnd)) continue;
    const start = Math.max(rowStart, lower);
    const end = Math.min(rowEnd, upper);
    if (end <= start) continue;
    const at = clipped.length;
    const row = rows[index]!;
    if (start === rowStart && end === rowEnd) {
      clipped.push(row);
      kept.minutes[at] = source.minutes[index]!;
      kept.startWall[at] = source.startWall[index]!;
      kept.day[at] = source.day[index]!;
    } else {
      clipped.push({
        ...row,
        started_at: new Date(start).toISOString(),
        ended_at: new Date(end).toISOString(),
        duration_minutes: (end - start) / MINUTE_MS,
      });
      clock ??= localClock();
      const wall = clock.wall(start);
      kept.minutes[at] = (end - start) / MINUTE_MS;
      kept.startWall[at] = wall;
      kept.day[at] = Math.floor(wall / DAY_MS);
    }
    kept.start[at] = start;
    kept.end[at] = end;
  }
  const count = clipped.length;
  timesOfList.set(clipped, {
    start: kept.start.slice(0, count),
    end: kept.end.slice(0, count),
    minutes: kept.minutes.slice(0, count),
    startWall: kept.startWall.slice(0, count),
    day: kept.day.slice(0, count),
  });
  return clipped;
}

/** The sum of the minutes of the valid rows. */
export function totalMinutes(rows: readonly SessionTimes[]): number {
  let total = 0;
  const { start, minutes } = listTimes(rows);
  for (let index = 0; index < rows.length; index += 1) if (!Number.isNaN(start[index]!)) total += minutes[index]!;
  return total;
}
