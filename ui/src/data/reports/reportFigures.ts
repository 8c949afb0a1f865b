import type { GoalConfig } from '../types';
import { categoryBreakdown, focusTypeSplit, type CategorizedSession, type CategoryGroup, type FocusTypeSplit } from './breakdown';
import { periodBuckets, type ChartBucket } from './chartBuckets';
import {
  activeBuckets,
  compareWithPreviousMonth,
  compareWithPreviousPeriod,
  goalProgress,
  halfSplitTrend,
  plannedMinutes,
  type HalfSplitTrend,
  type SpanComparison,
} from './comparisons';
import { completionFigures, type CompletionFigures, type CompletionLike, type PlannedActivityLike } from './completions';
import { currentStreak, dailyTotals, longestStreak, type DailyTotals } from './dailyTotals';
import { goalRows, goalRowsSummary, monthRows, monthRowsSummary, type GoalSummary, type MonthRow } from './goalRows';
import { heatmapColumns, type HeatmapDay } from './heatmap';
import {
  bestFocusWindow,
  hourlyDistribution,
  mostConsistentWindow,
  peakHour,
  type ConsistentWindow,
  type HourBucket,
  type HourWindow,
} from './hourly';
import type { ReportLabels } from './labels';
import { periodRange, rangeDays, type CustomRange, type DayRange, type ReportPeriod } from './periods';
import { focusRecords, type FocusRecords } from './records';
import { clipSessions, totalMinutes } from './sessionTime';

export interface ReportInputs<Session extends CategorizedSession> {
  sessions: readonly Session[];
  completions: readonly CompletionLike[];
  weeklyActivities: readonly PlannedActivityLike[];
  dailyTaskCount: number;
  goal: GoalConfig;
  now: Date | number;
  period: ReportPeriod;
  custom: CustomRange | null;
  labels: ReportLabels;
  /** The shown name of a stored category name (null: no category). */
  categoryName: (storedName: string | null) => string;
}

export interface TodayFigures {
  totalMinutes: number;
  dailyAverage: number;
  pomodoros: number;
  streak: number;
}

export interface ReportFigures<Session extends CategorizedSession> {
  range: DayRange;
  totals: DailyTotals;
  clipped: Session[];
  today: TodayFigures;
  records: FocusRecords & { longestStreak: number };
  buckets: ChartBucket[];
  hourly: HourBucket[];
  peakHour: HourBucket | null;
  bestWindow: HourWindow | null;
  consistentWindow: ConsistentWindow | null;
  totalMinutes: number;
  plannedMinutes: number;
  goalProgress: number | null;
  /** The month comparison (month period) or the previous-period one (custom above 14 days). */
  comparison: SpanComparison | null;
  trend: HalfSplitTrend | null;
  active: { active: number; elapsed: number };
  goalRows: ChartBucket[] | null;
  monthRows: MonthRow[] | null;
  goalSummary: GoalSummary;
  completions: CompletionFigures;
  categories: CategoryGroup[];
  focusTypes: FocusTypeSplit;
  heatmap: HeatmapDay[][];
}

function comparisonFor<Session extends CategorizedSession>(
  inputs: ReportInputs<Session>,
  range: DayRange,
): SpanComparison | null {
  if (inputs.period === 'month') return compareWithPreviousMonth(inputs.sessions, range, inputs.now);
  if (inputs.period === 'custom' && rangeDays(range) > 14) return compareWithPreviousPeriod(inputs.sessions, range, inputs.now);
  return null;
}

/** Every figure of the reports page for one set of inputs. */
export function reportFigures<Session extends CategorizedSession & { session_type: string }>(
  inputs: ReportInputs<Session>,
): ReportFigures<Session> {
  const { sessions, goal, now, period, labels } = inputs;
  const range = periodRange(period, now, inputs.custom);
  const totals = dailyTotals(sessions);
  const clipped = clipSessions(sessions, range.start, range.end);
  const todayRange = periodRange('day', now);
  const todayRows = clipSessions(sessions, todayRange.start, todayRange.end);
  const todayMinutes = totalMinutes(todayRows);
  const buckets = periodBuckets(period, sessions, totals, goal, now, labels, inputs.custom);
  const hourly = hourlyDistribution(clipped, labels);
  const total = totalMinutes(clipped);
  const planned = plannedMinutes(range, goal, now);
  const rows = period === 'year' ? null : goalRows(period, range, totals, goal, now, labels);
  const months = period === 'year' ? monthRows(totals, goal, now, labels) : null;
  return {
    range,
    totals,
    clipped,
    today: {
      totalMinutes: todayMinutes,
      dailyAverage: todayMinutes,
      pomodoros: todayRows.filter((row) => row.session_type === 'pomodoro').length,
      streak: currentStreak(totals, goal, now),
    },
    records: { ...focusRecords(totals), longestStreak: longestStreak(totals) },
    buckets,
    hourly,
    peakHour: peakHour(hourly),
    bestWindow: bestFocusWindow(hourly, labels),
    consistentWindow: mostConsistentWindow(clipped, labels),
    totalMinutes: total,
    plannedMinutes: planned,
    goalProgress: goalProgress(total, planned),
    comparison: comparisonFor(inputs, range),
    trend: halfSplitTrend(buckets, now),
    active: activeBuckets(buckets, now),
    goalRows: rows,
    monthRows: months,
    goalSummary: rows ? goalRowsSummary(rows) : monthRowsSummary(months ?? []),
    completions: completionFigures(inputs.completions, inputs.weeklyActivities, inputs.dailyTaskCount, now),
    categories: categoryBreakdown(clipped, inputs.categoryName),
    focusTypes: focusTypeSplit(clipped),
    heatmap: heatmapColumns(totals, now),
  };
}

/** How the summary panel treats a period: by its length for custom ranges. */
export type SummaryKind = 'hourly' | 'week' | 'month' | 'year' | 'longCustom';

export function summaryKind(period: ReportPeriod, range: DayRange): SummaryKind {
  if (period === 'day') return 'hourly';
  if (period === 'week') return 'week';
  if (period === 'month') return 'month';
  if (period === 'year') return 'year';
  const days = rangeDays(range);
  if (days <= 2) return 'hourly';
  if (days <= 14) return 'week';
  return 'longCustom';
}
