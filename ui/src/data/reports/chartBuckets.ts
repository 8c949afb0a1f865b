import type { GoalConfig } from '../types';
import { goalMinutesForDate } from '../goalConfig';
import {
  addDays,
  dayKey,
  dayMonthLabel,
  eachDay,
  endOfDay,
  isoWeek,
  startOfDay,
  startOfWeek,
  weekdayNumber,
} from './calendar';
import { daysFromCivil } from './civilDays';
import type { DailyTotals } from './dailyTotals';
import type { ReportLabels } from './labels';
import { hourlyDistribution } from './hourly';
import { periodRange, rangeDays, type CustomRange, type DayRange, type ReportPeriod } from './periods';
import { clipSessions, listTimes, type SessionTimes } from './sessionTime';

/** One bar of a time chart. */
export interface ChartBucket {
  /** Day key of the bucket's first day. */
  date: string;
  label: string;
  minutes: number;
  isCurrent: boolean;
  goalMinutes?: number;
  isRestDay?: boolean;
  isGoalReached?: boolean;
}

export type CustomGrouping = 'days' | 'weeks' | 'months' | 'years';

/** How a custom range of the given length is bucketed. */
export function customGrouping(days: number): CustomGrouping {
  if (days <= 14) return 'days';
  if (days <= 60) return 'weeks';
  if (days <= 365) return 'months';
  return 'years';
}

const contains = (start: Date, end: Date, now: number) => start.getTime() <= now && now <= end.getTime();

/** One bucket per day of the range with its daily total and goal. */
export function dayBuckets(
  range: DayRange,
  totals: DailyTotals,
  goal: GoalConfig,
  now: Date | number,
  label: (day: Date) => string,
): ChartBucket[] {
  return eachDay(range.start, range.end).map((day) => {
    const goalMinutes = goalMinutesForDate(goal, day);
    const minutes = totals.get(dayKey(day)) ?? 0;
    return {
      date: dayKey(day),
      label: label(day),
      minutes,
      isCurrent: contains(day, endOfDay(day), now.valueOf()),
      goalMinutes,
      isRestDay: goalMinutes === 0,
      isGoalReached: goalMinutes === 0 || minutes >= goalMinutes,
    };
  });
}

function groupStart(day: Date, grouping: CustomGrouping): Date {
  if (grouping === 'weeks') return startOfWeek(day);
  if (grouping === 'months') return new Date(day.getFullYear(), day.getMonth(), 1);
  return new Date(day.getFullYear(), 0, 1);
}

function nextGroupStart(start: Date, grouping: CustomGrouping): Date {
  if (grouping === 'weeks') return addDays(start, 7);
  if (grouping === 'months') return new Date(start.getFullYear(), start.getMonth() + 1, 1);
  return new Date(start.getFullYear() + 1, 0, 1);
}

function groupLabel(start: Date, grouping: CustomGrouping, labels: ReportLabels): string {
  if (grouping === 'weeks') return `Sem ${isoWeek(start).week}`;
  if (grouping === 'months') {
    return `${labels.monthsShort[start.getMonth()]}/${String(start.getFullYear() % 100).padStart(2, '0')}`;
  }
  return String(start.getFullYear());
}

/**
 * Weeks (Monday first), months or years from the one holding the range's start; each sums the daily
 * totals and goals of its days inside the range.
 */
export function aggregatedBuckets(
  range: DayRange,
  grouping: Exclude<CustomGrouping, 'days'>,
  totals: DailyTotals,
  goal: GoalConfig,
  now: Date | number,
  labels: ReportLabels,
): ChartBucket[] {
  const buckets: ChartBucket[] = [];
  for (let start = groupStart(range.start, grouping); start <= range.end; start = nextGroupStart(start, grouping)) {
    const next = nextGroupStart(start, grouping);
    const uncutEnd = new Date(next.getTime() - 1);
    const from = start < range.start ? range.start : start;
    const to = uncutEnd > range.end ? range.end : uncutEnd;
    let minutes = 0;
    let goalMinutes = 0;
    for (const day of eachDay(from, to)) {
      minutes += totals.get(dayKey(day)) ?? 0;
      goalMinutes += goalMinutesForDate(goal, day);
    }
    buckets.push({
      date: dayKey(start),
      label: groupLabel(start, grouping, labels),
      minutes,
      isCurrent: contains(start, uncutEnd, now.valueOf()),
      goalMinutes,
      isRestDay: goalMinutes === 0,
      isGoalReached: goalMinutes === 0 || minutes >= goalMinutes,
    });
  }
  return buckets;
}

function yearBuckets(year: number, rows: readonly SessionTimes[], now: Date | number, labels: ReportLabels): ChartBucket[] {
  const minutes = new Array<number>(12).fill(0);
  // The month of each day of the year, by its day number.
  const first = daysFromCivil(year, 1, 1);
  const monthOfDay = new Int8Array(daysFromCivil(year + 1, 1, 1) - first);
  for (let month = 1; month < 12; month += 1) monthOfDay.fill(month, daysFromCivil(year, month + 1, 1) - first);
  const times = listTimes(rows);
  for (let index = 0; index < rows.length; index += 1) {
    const offset = times.day[index]! - first;
    if (offset >= 0 && offset < monthOfDay.length) minutes[monthOfDay[offset]!]! += times.minutes[index]!;
  }
  return minutes.map((value, month) => {
    const start = new Date(year, month, 1);
    return {
      date: dayKey(start),
      label: labels.monthsShort[month]!,
      minutes: value,
      isCurrent: contains(start, new Date(year, month + 1, 1, 0, 0, 0, -1), now.valueOf()),
    };
  });
}

/** The bars of the selected period's time chart, in date order (hours by hour). */
export function periodBuckets(
  period: ReportPeriod,
  rows: readonly SessionTimes[],
  totals: DailyTotals,
  goal: GoalConfig,
  now: Date | number,
  labels: ReportLabels,
  custom?: CustomRange | null,
): ChartBucket[] {
  const range = periodRange(period, now, custom);
  switch (period) {
    case 'day': {
      const today = startOfDay(now);
      const hours = hourlyDistribution(clipSessions(rows, range.start, range.end), labels);
      const currentHour = new Date(now).getHours();
      return hours.map((hour) => ({
        date: dayKey(today),
        label: hour.label,
        minutes: hour.minutes,
        isCurrent: hour.hour === currentHour,
      }));
    }
    case 'week':
      return dayBuckets(range, totals, goal, now, (day) => labels.weekdaysShort[weekdayNumber(day) - 1]!);
    case 'month':
      return dayBuckets(range, totals, goal, now, (day) => String(day.getDate()));
    case 'year':
      return yearBuckets(range.start.getFullYear(), rows, now, labels);
    case 'custom': {
      const grouping = customGrouping(rangeDays(range));
      if (grouping === 'days') return dayBuckets(range, totals, goal, now, dayMonthLabel);
      return aggregatedBuckets(range, grouping, totals, goal, now, labels);
    }
  }
}

/** Index of the highlighted bar (the first current one), or -1. */
export function currentBucketIndex(buckets: readonly ChartBucket[]): number {
  return buckets.findIndex((bucket) => bucket.isCurrent);
}
