import type { GoalConfig } from './types';

export const DEFAULT_GOAL_MINUTES = 240;

function minutesOrDefault(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0
    ? Math.round(value)
    : DEFAULT_GOAL_MINUTES;
}

export function defaultGoalConfig(): GoalConfig {
  const weeklyMinutes: Record<string, number> = {};
  for (let day = 0; day < 7; day += 1) weeklyMinutes[String(day)] = DEFAULT_GOAL_MINUTES;
  return { mode: 'fixed', fixedMinutes: DEFAULT_GOAL_MINUTES, weeklyMinutes };
}

/** Reads any stored value as a goal: invalid parts take their defaults, valid parts are kept. */
export function normalizeGoalConfig(raw: unknown): GoalConfig {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return defaultGoalConfig();
  const record = raw as Record<string, unknown>;
  const stored = record.weeklyMinutes;
  const week =
    stored && typeof stored === 'object' && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  const weeklyMinutes: Record<string, number> = {};
  for (let day = 0; day < 7; day += 1) weeklyMinutes[String(day)] = minutesOrDefault(week[String(day)]);
  return {
    mode: record.mode === 'flexible' ? 'flexible' : 'fixed',
    fixedMinutes: minutesOrDefault(record.fixedMinutes),
    weeklyMinutes,
  };
}

/** Goal minutes for a date: its local weekday's entry in flexible mode, else the fixed minutes. */
export function goalMinutesForDate(goal: GoalConfig, date: Date): number {
  if (goal.mode === 'flexible') return goal.weeklyMinutes[String(date.getDay())] ?? 0;
  return goal.fixedMinutes;
}

export function isRestDay(goal: GoalConfig, date: Date): boolean {
  return goalMinutesForDate(goal, date) === 0;
}

export function weeklyGoalMinutes(goal: GoalConfig): number {
  if (goal.mode === 'flexible') {
    let total = 0;
    for (let day = 0; day < 7; day += 1) total += goal.weeklyMinutes[String(day)] ?? 0;
    return total;
  }
  return goal.fixedMinutes * 7;
}
