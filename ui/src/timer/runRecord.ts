import type {
  PendingPhaseTransition,
  PomodoroCycleCompletion,
  PomodoroPhase,
  QueueEntry,
  SessionCompletion,
  TimerMode,
  TimerSettings,
} from '../contexts/timer/timerTypes';
import { countdownElapsed, isValidTimestamp, secondsUntil, wholeSecondsSince } from './clock';
import { isCountMode, isCountUp, type EngineState } from './engineState';
import { liveElapsedSeconds, liveSecondsLeft } from './liveValues';

export const RUN_RECORD_SCHEMA_VERSION = 3;

/** The saved run record ("deepwork_timer_state"), written so that a reload or restart resumes. */
export interface RunRecord {
  mode: TimerMode;
  phase: PomodoroPhase;
  categoryId: string | null;
  workSessionsCompleted: number;
  secondsLeft: number;
  secondsElapsed: number;
  freeCountdownTarget: number | null;
  pomodoroQueue: QueueEntry[] | null;
  pomodoroQueueIndex: number;
  pendingPhaseTransition: PendingPhaseTransition | null;
  pomodoroCycleCompletion: PomodoroCycleCompletion | null;
  sessionCompletion: SessionCompletion | null;
  activeTaskId: string | null;
  activeTaskTitle: string | null;
  pomodoroCycleActive: boolean;
  isRunning: boolean;
  endsAt: number | null;
  phaseStartAt: number | null;
  accumulatedSeconds: number;
  /** A stopped clock's part of a second beyond its whole seconds; absent in older records. */
  subSecondMs?: number;
  /** Minutes recorded for the sequence's work phases so far; absent in older records. */
  cycleFocusMinutes?: number;
  schemaVersion: number;
  savedAt: number;
}

export function buildRunRecord(state: EngineState, now: number): RunRecord {
  const countMode = isCountMode(state);
  const running = state.isRunning;
  return {
    mode: state.mode,
    phase: state.phase,
    categoryId: state.categoryId ?? null,
    workSessionsCompleted: state.workSessionsCompleted,
    secondsLeft: countMode ? state.secondsLeft : liveSecondsLeft(state, now),
    secondsElapsed: countMode ? liveElapsedSeconds(state, now) : state.secondsElapsed,
    freeCountdownTarget: state.freeCountdownTarget ?? null,
    pomodoroQueue: state.pomodoroQueue ?? null,
    pomodoroQueueIndex: state.pomodoroQueueIndex || 0,
    pendingPhaseTransition: state.pendingPhaseTransition ?? null,
    pomodoroCycleCompletion: state.pomodoroCycleCompletion ?? null,
    sessionCompletion: state.sessionCompletion ?? null,
    activeTaskId: state.activeTaskId ?? null,
    activeTaskTitle: state.activeTaskTitle ?? null,
    pomodoroCycleActive: Boolean(state.pomodoroCycleActive),
    isRunning: Boolean(running),
    endsAt: running && isValidTimestamp(state.endsAt) ? state.endsAt : null,
    phaseStartAt: running && isValidTimestamp(state.phaseStartAt) ? state.phaseStartAt : null,
    accumulatedSeconds: countMode ? state.accumulatedSeconds : 0,
    subSecondMs: running ? 0 : state.subSecondMs,
    cycleFocusMinutes: state.cycleFocusMinutes,
    schemaVersion: RUN_RECORD_SCHEMA_VERSION,
    savedAt: now,
  };
}

const MODES: readonly TimerMode[] = ['pomodoro', 'stopwatch', 'free'];
const PHASES: readonly PomodoroPhase[] = ['work', 'short_break', 'long_break'];

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return allowed.includes(value as T) ? (value as T) : fallback;
}

function wholeNumber(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? Math.floor(value) : null;
}

function finiteAtLeastZero(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : null;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

function object<T>(value: unknown): T | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as T) : null;
}

function queue(value: unknown): QueueEntry[] | null {
  if (!Array.isArray(value)) return null;
  const entries = value.filter(
    (entry): entry is QueueEntry =>
      entry !== null &&
      typeof entry === 'object' &&
      (entry.phase === 'work' || entry.phase === 'short_break') &&
      typeof entry.minutes === 'number' &&
      Number.isFinite(entry.minutes) &&
      entry.minutes > 0,
  );
  return entries.length > 0 ? entries : null;
}

export interface RestoreContext {
  now: number;
  settings: TimerSettings;
  lastCategoryId: string | null;
}

/** What start-up takes from a saved run record; `wasRunning` means the first tick runs at once. */
export interface RestoredRun {
  state: Partial<EngineState>;
  wasRunning: boolean;
}

/** Reads a saved run record; null for an unreadable or non-object record (a fresh start). */
export function parseRunRecord(textValue: string | null): Record<string, unknown> | null {
  if (textValue === null) return null;
  try {
    return object<Record<string, unknown>>(JSON.parse(textValue));
  } catch {
    return null;
  }
}

export function restoreRunRecord(saved: Record<string, unknown>, context: RestoreContext): RestoredRun {
  const { now, settings } = context;
  const mode = oneOf(saved.mode, MODES, 'pomodoro');
  const phase = oneOf(saved.phase, PHASES, 'work');
  const pomodoro = mode === 'pomodoro';
  const countMode = !pomodoro;
  const target = mode === 'stopwatch' ? wholeNumber(saved.freeCountdownTarget) || null : null;
  const countUp = isCountUp({ mode, freeCountdownTarget: target });
  const endsAt = isValidTimestamp(saved.endsAt) ? saved.endsAt : null;
  const phaseStartAt = isValidTimestamp(saved.phaseStartAt) ? saved.phaseStartAt : null;
  const wasRunning =
    saved.isRunning === true && (countMode && countUp ? phaseStartAt !== null : endsAt !== null);

  const savedElapsed = wholeNumber(saved.secondsElapsed) ?? 0;
  const savedAccumulated = wholeNumber(saved.accumulatedSeconds) ?? 0;
  const accumulatedSeconds = countMode ? (wasRunning ? savedAccumulated : savedElapsed) : 0;

  let secondsLeft = wholeNumber(saved.secondsLeft) ?? settings.workMinutes * 60;
  if (wasRunning) secondsLeft = secondsUntil(endsAt, now) ?? secondsLeft;

  const savedSubSecond = saved.subSecondMs;
  const subSecondMs =
    !wasRunning && typeof savedSubSecond === 'number' && savedSubSecond >= 0 && savedSubSecond < 1000
      ? savedSubSecond
      : 0;

  let secondsElapsed = savedElapsed;
  if (wasRunning && countMode) {
    secondsElapsed = countUp
      ? accumulatedSeconds + wholeSecondsSince(phaseStartAt ?? now, now)
      : countdownElapsed(target ?? 0, endsAt, now);
  }

  const state: Partial<EngineState> = {
    mode,
    phase,
    freeCountdownTarget: target,
    pomodoroQueue: queue(saved.pomodoroQueue),
    pomodoroQueueIndex: wholeNumber(saved.pomodoroQueueIndex) ?? 0,
    pendingPhaseTransition: object<PendingPhaseTransition>(saved.pendingPhaseTransition),
    pomodoroCycleActive: saved.pomodoroCycleActive === true,
    pomodoroCycleCompletion: pomodoro ? object<PomodoroCycleCompletion>(saved.pomodoroCycleCompletion) : null,
    // A countdown's completion is shown in "stopwatch", the mode it finished in.
    sessionCompletion: mode !== 'free' ? object<SessionCompletion>(saved.sessionCompletion) : null,
    activeTaskId: text(saved.activeTaskId),
    activeTaskTitle: text(saved.activeTaskTitle),
    workSessionsCompleted: wholeNumber(saved.workSessionsCompleted) ?? 0,
    categoryId: text(saved.categoryId) ?? context.lastCategoryId,
    accumulatedSeconds,
    subSecondMs,
    cycleFocusMinutes: finiteAtLeastZero(saved.cycleFocusMinutes) ?? 0,
    secondsLeft,
    secondsElapsed,
    isRunning: wasRunning,
    phaseStartAt: wasRunning ? phaseStartAt : null,
    endsAt: wasRunning ? endsAt : null,
  };
  return { state, wasRunning };
}
