import type {
  ActiveStudyCycle,
  PomodoroPrimaryAction,
  PomodoroSessionView,
  PomodoroStatus,
  SessionProgress,
  StudyCycleStep,
  TimerState,
} from '../contexts/timer/timerTypes';
import { isBreakPhase } from './timerSettings';

type ProgressInput = Pick<
  TimerState,
  'pomodoroQueue' | 'pomodoroQueueIndex' | 'phase' | 'workSessionsCompleted'
> & { longBreakInterval: number };

export function sessionProgress(input: ProgressInput): SessionProgress {
  const queue = input.pomodoroQueue;
  if (queue && queue.length > 0) {
    const isWork = (entry: { phase: string }) => entry.phase === 'work';
    return {
      total: queue.filter(isWork).length,
      completed: queue.slice(0, input.pomodoroQueueIndex).filter(isWork).length,
    };
  }
  const interval = Math.max(1, input.longBreakInterval);
  return {
    total: interval,
    completed: input.phase === 'long_break' ? interval : input.workSessionsCompleted % interval,
  };
}

/** A "stopwatch" countdown shows what is left; every other count shows the elapsed seconds. */
export function stopwatchDisplaySeconds(
  state: Pick<TimerState, 'mode' | 'freeCountdownTarget' | 'secondsElapsed'>,
): number {
  if (state.mode === 'stopwatch' && state.freeCountdownTarget !== null) {
    return Math.max(0, state.freeCountdownTarget - state.secondsElapsed);
  }
  return state.secondsElapsed;
}

export type SessionViewInput = Pick<
  TimerState,
  | 'mode'
  | 'phase'
  | 'isRunning'
  | 'categoryId'
  | 'activeTaskId'
  | 'activeTaskTitle'
  | 'pendingPhaseTransition'
  | 'pomodoroCycleCompletion'
  | 'pomodoroCycleActive'
> & {
  /** Part of the current phase has been used (seconds left below the phase length). */
  phaseUsed: boolean;
  progress: SessionProgress;
};

function pomodoroStatus(input: SessionViewInput): PomodoroStatus {
  if (input.mode !== 'pomodoro') return 'idle';
  if (input.pomodoroCycleCompletion) return 'cycle_complete';
  const pending = input.pendingPhaseTransition;
  if (pending) return pending.completedPhase === 'work' ? 'focus_complete' : 'break_complete';
  const active = input.pomodoroCycleActive || input.phaseUsed;
  if (!active) return 'idle';
  const prefix = input.phase === 'work' ? 'focus' : 'break';
  if (input.isRunning) return `${prefix}_running`;
  return input.phaseUsed ? `${prefix}_paused` : `${prefix}_ready`;
}

function primaryAction(status: PomodoroStatus): PomodoroPrimaryAction {
  if (status.endsWith('_running')) return 'pause';
  if (status === 'focus_complete') return 'start_break';
  if (status === 'break_complete') return 'start_focus';
  if (status.endsWith('_paused')) return 'resume';
  if (status.endsWith('_ready')) return 'start';
  return null;
}

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(high, value));

/** The Pomodoro session as the screens see it, without the live seconds. */
export function pomodoroSessionView(input: SessionViewInput): Omit<PomodoroSessionView, 'secondsLeft'> {
  const status = pomodoroStatus(input);
  const isBreak = isBreakPhase(input.phase);
  const total = Math.max(1, input.progress.total);
  const completed = clamp(input.progress.completed, 0, total);
  const current =
    status === 'cycle_complete' ? total : clamp(isBreak ? completed : completed + 1, 1, total);
  return {
    status,
    phase: input.phase,
    isRunning: input.isRunning,
    isBreak,
    isVisible: status !== 'idle' && status !== 'cycle_complete',
    primaryAction: primaryAction(status),
    currentSession: current,
    completedSessions: completed,
    totalSessions: total,
    categoryId: input.categoryId,
    taskId: input.activeTaskId,
    taskTitle: input.activeTaskTitle,
    pendingTransition: input.pendingPhaseTransition,
  };
}

/** The step of a registered study cycle that is open, if any. */
export function openCycleStep(cycle: ActiveStudyCycle | null): StudyCycleStep | null {
  if (!cycle) return null;
  return cycle.items[cycle.index] ?? null;
}

/**
 * A timer session exists when a study-cycle step is open; in a count mode when the clock runs, time
 * has been counted or a countdown target is set; in "pomodoro" when the session view is visible.
 */
export function hasTimerSession(input: {
  activeCycle: ActiveStudyCycle | null;
  mode: TimerState['mode'];
  isRunning: boolean;
  hasElapsed: boolean;
  freeCountdownTarget: number | null;
  pomodoroVisible: boolean;
}): boolean {
  if (openCycleStep(input.activeCycle)) return true;
  if (input.mode === 'pomodoro') return input.pomodoroVisible;
  return input.isRunning || input.hasElapsed || input.freeCountdownTarget !== null;
}
