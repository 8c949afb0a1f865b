import { dayKey, MINUTE_MS, parseTimestamp } from './calendar';

/** The parts of a focus session row that the report figures read. */
export interface SessionTimes {
  duration_minutes: unknown;
  started_at: unknown;
  ended_at?: unknown;
}

interface RowTimes {
  start: number | null;
  minutes: number;
  /** End of the interval; null when the row has none. */
  end: number | null;
  day: string | null;
}

/**
 * The local day key of instants read one after another. Rows come in time order, so most rows share the
 * day of the row before: the day's bounds are kept and a new day is looked up only outside them.
 */
function dayKeyReader(): (instant: number) => string {
  let from = 0;
  let to = -1;
  let key = '';
  return (instant) => {
    if (instant < from || instant >= to) {
      const date = new Date(instant);
      from = new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
      to = new Date(date.getFullYear(), date.getMonth(), date.getDate() + 1).getTime();
      key = dayKey(date);
    }
    return key;
  };
}

const readDayKey = (instant: number) => dayKey(new Date(instant));

function readTimes(row: SessionTimes, keyOf: (instant: number) => string = readDayKey): RowTimes {
  const start = parseTimestamp(row.started_at);
  const stored = row.duration_minutes;
  const minutes = typeof stored === 'number' && Number.isFinite(stored) && stored >= 0 ? stored : 0;
  let end: number | null = null;
  if (start !== null && minutes > 0) {
    const hasEnd = row.ended_at !== undefined && row.ended_at !== null;
    const storedEnd = hasEnd ? parseTimestamp(row.ended_at) : null;
    // A stored end only decides whether there is an interval: missing, or after the start.
    if (!hasEnd || (storedEnd !== null && storedEnd > start)) end = start + minutes * MINUTE_MS;
  }
  return { start, minutes, end, day: start === null ? null : keyOf(start) };
}

export interface ListTimes {
  start: (number | null)[];
  /** End of each row's interval; null when it has none. */
  end: (number | null)[];
  minutes: number[];
  day: (string | null)[];
}

// A list is a read-only snapshot, so what is read from its rows is kept with the list: every figure
// walks the same rows, and reading a timestamp or a local day is the costly part of each walk.
const timesOfList = new WeakMap<readonly SessionTimes[], ListTimes>();

/** What the figures read from each row of a list, read once per list. */
export function listTimes(rows: readonly SessionTimes[]): ListTimes {
  let found = timesOfList.get(rows);
  if (!found) {
    found = { start: [], end: [], minutes: [], day: [] };
    const keyOf = dayKeyReader();
    for (const row of rows) {
      const read = readTimes(row, keyOf);
      found.start.push(read.start);
      found.end.push(read.end);
      found.minutes.push(read.minutes);
      found.day.push(read.day);
    }
    timesOfList.set(rows, found);
  }
  return found;
}

/** The session's start instant, or null when the row is not valid (no readable start). */
export function sessionStart(row: SessionTimes): number | null {
  return readTimes(row).start;
}

/** A session's minutes: the stored duration when it is a finite number of at least 0, else 0. */
export function sessionMinutes(row: SessionTimes): number {
  return readTimes(row).minutes;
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
  const { start, end } = readTimes(row);
  return start === null || end === null ? null : { start, end };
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
  const clipped: Row[] = [];
  const kept: ListTimes = { start: [], end: [], minutes: [], day: [] };
  rows.forEach((row, index) => {
    const rowStart = source.start[index]!;
    const rowEnd = source.end[index]!;
    if (rowStart === null || rowEnd === null) return;
    const start = Math.max(rowStart, lower);
    const end = Math.min(rowEnd, upper);
    if (end <= start) return;
    if (start === rowStart && end === rowEnd) {
      clipped.push(row);
      kept.minutes.push(source.minutes[index]!);
      kept.day.push(source.day[index]!);
    } else {
      clipped.push({
        ...row,
        started_at: new Date(start).toISOString(),
        ended_at: new Date(end).toISOString(),
        duration_minutes: (end - start) / MINUTE_MS,
      });
      kept.minutes.push((end - start) / MINUTE_MS);
      kept.day.push(dayKey(new Date(start)));
    }
    kept.start.push(start);
    kept.end.push(end);
  });
  timesOfList.set(clipped, kept);
  return clipped;
}

/** The sum of the minutes of the valid rows. */
export function totalMinutes(rows: readonly SessionTimes[]): number {
  let total = 0;
  const { start, minutes } = listTimes(rows);
  for (let index = 0; index < rows.length; index += 1) if (start[index] !== null) total += minutes[index]!;
  return total;
}
