import type { GoalConfig } from '../types';
import { goalMinutesForDate } from '../goalConfig';
import { addDays, addMonths, daysBetween, eachDay, endOfDay, localMidnight, startOfDay } from './calendar';
import type { ChartBucket } from './chartBuckets';
import { elapsedEnd, type DayRange } from './periods';
import { clipSessions, totalMinutes, type SessionTimes } from './sessionTime';

/** Goal minutes of each day from the range's start through the earlier of its end and today. */
export function plannedMinutes(range: DayRange, goal: GoalConfig, now: Date | number): number {
  const today = startOfDay(now);
  if (range.start > endOfDay(today)) return 0;
  const last = range.end < today ? range.end : today;
  let planned = 0;
  for (const day of eachDay(range.start, last)) planned += goalMinutesForDate(goal, day);
  return planned;
}

/** Total against planned, in whole percent (may pass 100); null without a plan. */
export function goalProgress(total: number, planned: number): number | null {
  return planned > 0 ? Math.round((total / planned) * 100) : null;
}

export interface SpanComparison {
  current: number;
  previous: number;
  /** Whole percent. */
  change: number;
}

const MINIMUM_PREVIOUS_MINUTES = 60;
const MINIMUM_PREVIOUS_SESSIONS = 2;

function compareSpans(
  rows: readonly SessionTimes[],
  current: { start: Date; end: Date },
  previous: { start: Date; end: Date },
): SpanComparison | null {
  const before = clipSessions(rows, previous.start, previous.end);
  const previousMinutes = totalMinutes(before);
  if (previousMinutes < MINIMUM_PREVIOUS_MINUTES || before.length < MINIMUM_PREVIOUS_SESSIONS) return null;
  const currentMinutes = totalMinutes(clipSessions(rows, current.start, current.end));
  return {
    current: currentMinutes,
    previous: previousMinutes,
    change: Math.round(((currentMinutes - previousMinutes) / previousMinutes) * 100),
  };
}

/** This month so far against the same stretch of the month before. */
export function compareWithPreviousMonth(
  rows: readonly SessionTimes[],
  range: DayRange,
  now: Date | number,
): SpanComparison | null {
  const end = elapsedEnd(range, now);
  return compareSpans(rows, { start: range.start, end }, { start: addMonths(range.start, -1), end: addMonths(end, -1) });
}

/** A range so far against the same number of days just before it. */
export function compareWithPreviousPeriod(
  rows: readonly SessionTimes[],
  range: DayRange,
  now: Date | number,
): SpanComparison | null {
  const end = elapsedEnd(range, now);
  const days = daysBetween(range.start, end) + 1;
  const previous = { start: addDays(range.start, -days), end: endOfDay(addDays(range.start, -1)) };
  return compareSpans(rows, { start: range.start, end }, previous);
}

/** A change as text: "+50%", "-20%", "0%". */
export function formatChange(change: number): string {
  return `${change > 0 ? '+' : ''}${change}%`;
}

export type TrendDirection = 'stable' | 'up' | 'down';

export interface HalfSplitTrend {
  diff: number;
  direction: TrendDirection;
}

function elapsedBuckets(buckets: readonly ChartBucket[], now: Date | number): ChartBucket[] {
  return buckets.filter((bucket) => {
    const start = localMidnight(bucket.date);
    return start !== null && start.getTime() <= now.valueOf();
  });
}

/** How the later half of the elapsed buckets compares with the earlier half. */
export function halfSplitTrend(buckets: readonly ChartBucket[], now: Date | number): HalfSplitTrend | null {
  const elapsed = elapsedBuckets(buckets, now);
  if (elapsed.length < 4) return null;
  const half = Math.floor(elapsed.length / 2);
  const sum = (list: ChartBucket[]) => list.reduce((total, bucket) => total + bucket.minutes, 0);
  const first = sum(elapsed.slice(0, half));
  const second = sum(elapsed.slice(half));
  if (first + second === 0) return null;
  const diff = Math.round(((second - first) / (first + second)) * 100);
  return { diff, direction: Math.abs(diff) < 15 ? 'stable' : diff > 0 ? 'up' : 'down' };
}

/** Among the elapsed buckets: how many have minutes, and how many there are. */
export function activeBuckets(buckets: readonly ChartBucket[], now: Date | number): { active: number; elapsed: number } {
  const elapsed = elapsedBuckets(buckets, now);
  return { active: elapsed.filter((bucket) => bucket.minutes > 0).length, elapsed: elapsed.length };
}
