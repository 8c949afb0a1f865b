import type { GoalConfig } from '../../types';
import type { ReportLabels } from '../labels';

/** A local instant; months are 1–12 so that the tables read like calendar dates. */
export function local(year: number, month: number, day: number, hour = 0, minute = 0): Date {
  return new Date(year, month - 1, day, hour, minute);
}

export interface TestSession {
  id: string;
  duration_minutes: unknown;
  session_type: string;
  started_at: unknown;
  ended_at?: unknown;
  is_manual?: boolean;
  categories?: { name: string; color: string | null } | null;
}

let counter = 0;

/** A session starting at a local instant for some minutes, its end stored consistently. */
export function session(start: Date, minutes: number, extra: Partial<TestSession> = {}): TestSession {
  counter += 1;
  return {
    id: `s${counter}`,
    duration_minutes: minutes,
    session_type: 'pomodoro',
    started_at: start.toISOString(),
    ended_at: new Date(start.getTime() + Math.max(minutes, 1) * 60_000).toISOString(),
    ...extra,
  };
}

export function fixedGoal(minutes: number): GoalConfig {
  const weeklyMinutes: Record<string, number> = {};
  for (let day = 0; day < 7; day += 1) weeklyMinutes[String(day)] = minutes;
  return { mode: 'fixed', fixedMinutes: minutes, weeklyMinutes };
}

/** Flexible goal, keys "0" (Sunday) to "6" (Saturday). */
export function flexibleGoal(week: readonly number[]): GoalConfig {
  const weeklyMinutes: Record<string, number> = {};
  week.forEach((minutes, day) => (weeklyMinutes[String(day)] = minutes));
  return { mode: 'flexible', fixedMinutes: 240, weeklyMinutes };
}

export const TEST_LABELS: ReportLabels = {
  weekdaysShort: ['MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT', 'SUN'],
  monthsShort: ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'],
  monthsFull: ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'],
  hour: (hour) => `${String(hour % 24).padStart(2, '0')}h`,
};
