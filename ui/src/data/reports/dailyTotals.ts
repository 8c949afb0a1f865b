import type { GoalConfig } from '../types';
import { goalMinutesForDate } from '../goalConfig';
import { addDays, dayKey, localMidnight } from './calendar';
import { dayKeyOfDay, dayOfKey } from './civilDays';
import { listTimes, type SessionTimes } from './sessionTime';

/** Day key → minutes. Every valid row adds all its minutes to the local day it starts on (no clipping). */
export type DailyTotals = Map<string, number>;

export function dailyTotals(rows: readonly SessionTimes[]): DailyTotals {
  // Summed by day number first (rows of one day mostly follow each other), each day's minutes added in
  // row order as when summing row by row; the keys are then written once per day, in first-seen order.
  const byDay = new Map<number, number>();
  const { day, minutes } = listTimes(rows);
  let current = NaN;
  let sum = 0;
  for (let index = 0; index < rows.length; index += 1) {
    const number = day[index]!;
    if (Number.isNaN(number)) continue;
    if (number !== current) {
      if (!Number.isNaN(current)) byDay.set(current, sum);
      current = number;
      sum = byDay.get(number) ?? 0;
    }
    sum += minutes[index]!;
  }
  if (!Number.isNaN(current)) byDay.set(current, sum);
  const totals: DailyTotals = new Map();
  for (const [number, total] of byDay) totals.set(dayKeyOfDay(number), total);
  return totals;
}

function everyDayIsRest(goal: GoalConfig): boolean {
  if (goal.mode === 'fixed') return goal.fixedMinutes === 0;
  for (let day = 0; day < 7; day += 1) if ((goal.weeklyMinutes[String(day)] ?? 0) !== 0) return false;
  return true;
}

/**
 * Days in a row, up to today, that are focus days or rest days of the goal. It starts at today, or at
 * yesterday while today has nothing yet. When the goal makes every day a rest day the walk would never
 * end, so it stops at the earliest focus day (and a history without focus days has no streak).
 */
export function currentStreak(totals: DailyTotals, goal: GoalConfig, now: Date | number): number {
  let earliest: Date | null = null;
  if (everyDayIsRest(goal)) {
    for (const key of totals.keys()) {
      const day = localMidnight(key);
      if (day && (!earliest || day < earliest)) earliest = day;
    }
    if (!earliest) return 0;
  }
  const counts = (day: Date) =>
    totals.has(dayKey(day)) || goalMinutesForDate(goal, day) === 0;
  let day = addDays(now, 0);
  if (!counts(day)) day = addDays(day, -1);
  let streak = 0;
  while (counts(day) && (!earliest || day >= earliest)) {
    streak += 1;
    day = addDays(day, -1);
  }
  return streak;
}

/** The longest run of consecutive focus days (rest days do not count here). */
export function longestStreak(totals: DailyTotals): number {
  const days = [...totals.keys()]
    .map((key) => dayOfKey(key))
    .filter((day): day is number => day !== null)
    .sort((a, b) => a - b);
  let longest = 0;
  let run = 0;
  for (let index = 0; index < days.length; index += 1) {
    run = index > 0 && days[index]! - days[index - 1]! === 1 ? run + 1 : 1;
    longest = Math.max(longest, run);
  }
  return longest;
}
