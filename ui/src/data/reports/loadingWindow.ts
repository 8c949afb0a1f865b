import { addDays, localMidnight, startOfDay } from './calendar';
import { rangeDays, type CustomRange, type DayRange } from './periods';

const RECORDS_REACH_DAYS = 371;

/**
 * The lower bound of the rows read for a period: one day before the earlier of the start of the
 * preceding period of the same length and 371 days ago, so that comparisons and the records have
 * their rows.
 */
export function loadingWindowStart(range: DayRange, now: Date | number): Date {
  const previousStart = addDays(range.start, -rangeDays(range));
  const reach = new Date(now.valueOf() - RECORDS_REACH_DAYS * 86_400_000);
  const from = new Date(previousStart < reach ? previousStart : reach);
  from.setDate(from.getDate() - 1);
  return from;
}

export interface CustomRangeBounds {
  /** Midnight of the earliest selectable day. */
  earliest: Date;
  /** Midnight of today. */
  latest: Date;
}

/** Selectable days: from the later of five years ago and the account's creation day, through today. */
export function customRangeBounds(now: Date | number, accountCreatedAt: string | null | undefined): CustomRangeBounds {
  const today = startOfDay(now);
  const fiveYearsAgo = new Date(today.getFullYear() - 5, today.getMonth(), today.getDate());
  const created = accountCreatedAt ? Date.parse(accountCreatedAt) : Number.NaN;
  const createdDay = Number.isFinite(created) ? startOfDay(created) : null;
  return { earliest: createdDay && createdDay > fiveYearsAgo ? createdDay : fiveYearsAgo, latest: today };
}

/** The typed days as a range when both are real days inside the bounds and in order; else null. */
export function parseCustomRange(startText: string, endText: string, bounds: CustomRangeBounds): CustomRange | null {
  const start = localMidnight(startText);
  const end = localMidnight(endText);
  if (!start || !end || start > end) return null;
  if (start < bounds.earliest || end > bounds.latest) return null;
  return { start, end };
}

/** A day as "dd/MM/yy". */
export function shortDayLabel(day: Date): string {
  const pad = (value: number) => String(value).padStart(2, '0');
  return `${pad(day.getDate())}/${pad(day.getMonth() + 1)}/${pad(day.getFullYear() % 100)}`;
}
