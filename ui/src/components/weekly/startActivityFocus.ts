import type { TimerContextValue } from '../../contexts/timer/timerTypes';
import type { WeeklyActivity } from '../../data/weeklyActivityRules';
import { buildPomodoroQueue } from '../../timer/pomodoroQueue';

export type StartMode = 'pomodoro' | 'stopwatch';

export type StartOutcome = 'open-timer' | 'edit';

type TimerForStart = Pick<
  TimerContextValue,
  'activeTaskId' | 'isRunning' | 'activeCycle' | 'mode' | 'settings' | 'setCategoryId' | 'startFreeCountdown' | 'loadPomodoroQueue'
>;

/**
 * Hands an activity to the timer. Without a chosen mode, the activity already running only opens the
 * timer; an activity without a category asks for the editor instead.
 */
export function startActivityFocus(activity: WeeklyActivity, timer: TimerForStart, chosen: StartMode | null): StartOutcome {
  if (!chosen && timer.activeTaskId === activity.id && timer.isRunning && !timer.activeCycle) return 'open-timer';
  if (!activity.category_id) return 'edit';
  timer.setCategoryId(activity.category_id);
  const mode = chosen ?? timer.mode;
  if (mode === 'stopwatch') {
    timer.startFreeCountdown(activity.target_minutes, { taskId: activity.id, taskTitle: activity.title });
  } else {
    timer.loadPomodoroQueue(buildPomodoroQueue(activity.target_minutes, timer.settings), activity.id, activity.title);
  }
  return 'open-timer';
}
