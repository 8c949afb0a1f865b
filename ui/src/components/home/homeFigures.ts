import { localDayKey } from '../../contexts/sessions/dayKey';
import { goalMinutesForDate } from '../../data/goalConfig';
import { currentStreak, dailyTotals } from '../../data/reports/dailyTotals';
import type { SessionTimes } from '../../data/reports/sessionTime';
import type { GoalConfig } from '../../data/types';

export type GreetingKey = 'dashboard.greetingMorning' | 'dashboard.greetingAfternoon' | 'dashboard.greetingEvening';

/** The greeting by the local hour: morning before 12, afternoon before 18, evening after. */
export function greetingKey(now: Date): GreetingKey {
  const hour = now.getHours();
  if (hour < 12) return 'dashboard.greetingMorning';
  if (hour < 18) return 'dashboard.greetingAfternoon';
  return 'dashboard.greetingEvening';
}

export const twoDigits = (value: number): string => String(value).padStart(2, '0');

/** Today's date as "DD · MM · YYYY". */
export function dateLine(now: Date): string {
  return `${twoDigits(now.getDate())} · ${twoDigits(now.getMonth() + 1)} · ${now.getFullYear()}`;
}

export interface TodayFigures {
  minutes: number;
  sessions: number;
  /** Today's goal in minutes; 0 on a rest day. */
  goal: number;
  /** 0 to 100; 0 on a rest day. */
  progress: number;
  streak: number;
}

/**
 * Today's focus from the loaded sessions: those that start on today's local date count whole (a session
 * from 23:30 yesterday that ran past midnight belongs to yesterday).
 */
export function todayFigures(sessions: readonly SessionTimes[], goalConfig: GoalConfig, now: Date): TodayFigures {
  const today = localDayKey(now);
  let minutes = 0;
  let count = 0;
  for (const session of sessions) {
    const started = new Date(String(session.started_at));
    if (Number.isNaN(started.getTime()) || localDayKey(started) !== today) continue;
    const duration = Number(session.duration_minutes);
    minutes += Number.isFinite(duration) ? duration : 0;
    count += 1;
  }
  const goal = goalMinutesForDate(goalConfig, now);
  return {
    minutes,
    sessions: count,
    goal,
    progress: goal > 0 ? Math.min(100, Math.round((minutes / goal) * 100)) : 0,
    streak: currentStreak(dailyTotals(sessions), goalConfig, now),
  };
}

const PRIORITY_RANK: Record<string, number> = { P1: 0, P2: 1, P3: 2 };

/** The open tasks by priority (an unknown one counts as "P3"), keeping their order within a priority. */
export function openTasks<T extends { is_completed: boolean; priority: string | null }>(tasks: readonly T[], limit = 4): T[] {
  const rank = (task: T) => PRIORITY_RANK[task.priority ?? ''] ?? PRIORITY_RANK.P3!;
  return tasks
    .filter((task) => !task.is_completed)
    .map((task, index) => ({ task, index }))
    .sort((a, b) => rank(a.task) - rank(b.task) || a.index - b.index)
    .slice(0, limit)
    .map(({ task }) => task);
}

interface CycleWithSteps<S> {
  id: string;
  study_cycle_items: readonly S[];
}

export interface CycleToContinue<C, S> {
  cycle: C;
  step: S;
  /** 0-based. */
  stepIndex: number;
  stepCount: number;
}

/**
 * The cycle the study plan card offers: the one of the run record, else the first; its next step is the
 * recorded index for the recorded cycle, else the first step. None when the cycle has no such step.
 */
export function cycleToContinue<S, C extends CycleWithSteps<S>>(
  cycles: readonly C[],
  record: { cycleId: string; currentStepIndex: number } | null,
): CycleToContinue<C, S> | null {
  const recorded = record ? cycles.find((cycle) => cycle.id === record.cycleId) : undefined;
  const cycle = recorded ?? cycles[0];
  if (!cycle) return null;
  const stepIndex = recorded && record ? record.currentStepIndex : 0;
  const step = cycle.study_cycle_items[stepIndex];
  if (step === undefined) return null;
  return { cycle, step, stepIndex, stepCount: cycle.study_cycle_items.length };
}
