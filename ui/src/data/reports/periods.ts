import { addDays, daysBetween, endOfDay, endOfMonth, startOfDay, startOfMonth, startOfWeek } from './calendar';

export type ReportPeriod = 'day' | 'week' | 'month' | 'year' | 'custom';

/** The periods in the order the page offers them. */
export const REPORT_PERIODS: readonly ReportPeriod[] = ['day', 'week', 'month', 'year', 'custom'];

export interface DayRange {
  /** 00:00 of the first day. */
  start: Date;
  /** 23:59:59.999 of the last day. */
  end: Date;
}

/** A chosen custom range: its first and last local days, as midnights. */
export interface CustomRange {
  start: Date;
  end: Date;
}

/** The range a period covers around now; a custom period without a chosen range covers today. */
export function periodRange(period: ReportPeriod, now: Date | number, custom?: CustomRange | null): DayRange {
  const today = new Date(now);
  switch (period) {
    case 'day':
      return { start: startOfDay(today), end: endOfDay(today) };
    case 'week': {
      const start = startOfWeek(today);
      return { start, end: endOfDay(addDays(start, 6)) };
    }
    case 'month':
      return { start: startOfMonth(today), end: endOfMonth(today) };
    case 'year':
      return { start: new Date(today.getFullYear(), 0, 1), end: new Date(today.getFullYear(), 11, 31, 23, 59, 59, 999) };
    case 'custom':
      return custom
        ? { start: startOfDay(custom.start), end: endOfDay(custom.end) }
        : { start: startOfDay(today), end: endOfDay(today) };
  }
}

/** Calendar days of a range, both ends included. */
export function rangeDays(range: DayRange): number {
  return daysBetween(range.start, range.end) + 1;
}

/** The range's end, moved back to now when it lies after now. */
export function elapsedEnd(range: DayRange, now: Date | number): Date {
  return range.end.getTime() > now.valueOf() ? new Date(now) : range.end;
}
