import type { TimerSettings, TimerState } from '../contexts/timer/timerTypes';
import { DEFAULT_SETTINGS } from './timerSettings';

/**
 * The engine's whole state: what readers see (TimerState), the preferences, and the internal timing
 * values. `phaseStartAt` is when the current run began, shifted back by the time already used;
 * `endsAt` is the current deadline (null while paused or counting up); `accumulatedSeconds` is what a
 * count mode counted before the current run; `subSecondMs` is the part of a second a stopped clock has
 * run beyond the whole seconds it shows (used of a Pomodoro phase, counted in a count mode), so pauses
 * neither add nor lose time; `completionKey` names the last phase that was ended.
 */
export interface EngineState extends TimerState {
  settings: TimerSettings;
  autoStartBreak: boolean;
  autoStartPomodoro: boolean;
  enableDesktopNotifications: boolean;
  phaseStartAt: number | null;
  endsAt: number | null;
  accumulatedSeconds: number;
  subSecondMs: number;
  /** Minutes recorded for the work phases since the sequence began (what a finished cycle shows). */
  cycleFocusMinutes: number;
  completionKey: string | null;
}

export function initialEngineState(settings: TimerSettings = DEFAULT_SETTINGS): EngineState {
  return {
    mode: 'pomodoro',
    phase: 'work',
    isRunning: false,
    secondsLeft: settings.workMinutes * 60,
    secondsElapsed: 0,
    freeCountdownTarget: null,
    pomodoroQueue: null,
    pomodoroQueueIndex: 0,
    activeTaskId: null,
    activeTaskTitle: null,
    categoryId: null,
    workSessionsCompleted: 0,
    pomodoroCycleActive: false,
    pendingPhaseTransition: null,
    pomodoroCycleCompletion: null,
    queueCompletion: null,
    sessionCompletion: null,
    activeCycle: null,
    manualZenActive: false,
    settings,
    autoStartBreak: false,
    autoStartPomodoro: false,
    enableDesktopNotifications: false,
    phaseStartAt: null,
    endsAt: null,
    accumulatedSeconds: 0,
    subSecondMs: 0,
    cycleFocusMinutes: 0,
    completionKey: null,
  };
}

export function isCountMode(state: Pick<TimerState, 'mode'>): boolean {
  return state.mode === 'stopwatch' || state.mode === 'free';
}

/** A count mode counts up in "free", or in "stopwatch" without a target. */
export function isCountUp(state: Pick<TimerState, 'mode' | 'freeCountdownTarget'>): boolean {
  return state.mode === 'free' || (state.mode === 'stopwatch' && state.freeCountdownTarget === null);
}

/** "stopwatch" with a target: the only count mode with a deadline. */
export function isCountdown(state: Pick<TimerState, 'mode' | 'freeCountdownTarget'>): boolean {
  return state.mode === 'stopwatch' && state.freeCountdownTarget !== null;
}

/** Everything but the per-second clock values; a new object only when one of its members changes. */
export type EngineShape = Omit<EngineState, 'secondsLeft' | 'secondsElapsed'> & {
  /** Part of the current phase has been used. */
  phaseUsed: boolean;
  /** A count mode has counted at least one second. */
  hasElapsed: boolean;
};

/** The values that change with the running clock. */
export interface EngineClock {
  secondsLeft: number;
  secondsElapsed: number;
  /**
   * The registered study cycle's live seconds left, published by its player on each change; absent
   * until it publishes. The registration itself carries the seconds of its last change of shape.
   */
  cycleSecondsLeft?: number;
}
