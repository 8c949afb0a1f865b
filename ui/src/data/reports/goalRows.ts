import type { GoalConfig } from '../types';
import { goalMinutesForDate } from '../goalConfig';
import { dayKey, dayMonthLabel, eachDay, startOfDay, weekdayNumber } from './calendar';
import { aggregatedBuckets, customGrouping, dayBuckets, type ChartBucket } from './chartBuckets';
import type { DailyTotals } from './dailyTotals';
import type { ReportLabels } from './labels';
import { rangeDays, type DayRange, type ReportPeriod } from './periods';

export interface GoalSummary {
  hit: number;
  total: number;
  pct: number;
}

/** The rows of the daily goal chart for every period but the year. */
export function goalRows(
  period: Exclude<ReportPeriod, 'year'>,
  range: DayRange,
  totals: DailyTotals,
  goal: GoalConfig,
  now: Date | number,
  labels: ReportLabels,
): ChartBucket[] {
  const cut: DayRange = range.end.getTime() > now.valueOf() ? { start: range.start, end: startOfDay(now) } : range;
  if (period === 'custom') {
    const grouping = customGrouping(rangeDays(range));
    if (grouping !== 'days') return aggregatedBuckets(cut, grouping, totals, goal, now, labels);
    return dayBuckets(cut, totals, goal, now, dayMonthLabel);
  }
  const label =
    period === 'week'
      ? (day: Date) => labels.weekdaysShort[weekdayNumber(day) - 1]!
      : (day: Date) => String(day.getDate());
  return dayBuckets(cut, totals, goal, now, label);
}

/** Goal rows that are not rest days, and how many of them reached their goal. */
export function goalRowsSummary(rows: readonly ChartBucket[]): GoalSummary {
  const counted = rows.filter((row) => !row.isRestDay);
  const hit = counted.filter((row) => row.isGoalReached).length;
  return { hit, total: counted.length, pct: counted.length > 0 ? Math.round((hit / counted.length) * 100) : 0 };
}

export interface MonthRow {
  month: number;
  label: string;
  actualMinutes: number;
  goalMinutes: number;
  /** 0–100. */
  hitRate: number;
  actualMonthlyHours: number;
  monthlyGoalHours: number;
  daysElapsed: number;
  meetsTarget: boolean;
}

const oneDecimal = (value: number) => Math.round(value * 10) / 10;

/** The daily goal chart of the year: each month's focus against its goal so far. */
export function monthRows(totals: DailyTotals, goal: GoalConfig, now: Date | number, labels: ReportLabels): MonthRow[] {
  const today = startOfDay(now);
  const year = today.getFullYear();
  return Array.from({ length: 12 }, (_, month) => {
    const label = labels.monthsShort[month]!.toUpperCase();
    const first = new Date(year, month, 1);
    if (first.getTime() > now.valueOf()) {
      return {
        month,
        label,
        actualMinutes: 0,
        goalMinutes: 0,
        hitRate: 0,
        actualMonthlyHours: 0,
        monthlyGoalHours: 0,
        daysElapsed: 0,
        meetsTarget: false,
      };
    }
    const lastDay = new Date(year, month + 1, 0);
    const last = lastDay < today ? lastDay : today;
    let actualMinutes = 0;
    let goalMinutes = 0;
    const days = eachDay(first, last);
    for (const day of days) {
      actualMinutes += totals.get(dayKey(day)) ?? 0;
      goalMinutes += goalMinutesForDate(goal, day);
    }
    const hitRate = goalMinutes > 0 ? Math.min(100, Math.max(0, Math.round((actualMinutes / goalMinutes) * 100))) : 0;
    return {
      month,
      label,
      actualMinutes,
      goalMinutes,
      hitRate,
      actualMonthlyHours: oneDecimal(actualMinutes / 60),
      monthlyGoalHours: oneDecimal(goalMinutes / 60),
      daysElapsed: Math.max(1, days.length),
      meetsTarget: hitRate === 100,
    };
  });
}

export function monthRowsSummary(rows: readonly MonthRow[]): GoalSummary {
  const counted = rows.filter((row) => row.daysElapsed > 0);
  const hit = counted.filter((row) => row.meetsTarget).length;
  const average = counted.length > 0 ? counted.reduce((sum, row) => sum + row.hitRate, 0) / counted.length : 0;
  return { hit, total: counted.length, pct: Math.round(average) };
}
