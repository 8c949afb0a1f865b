import type {
  PomodoroCycleCompletion,
  SessionCompletion,
  TimerContextValue,
  TimerMode,
  TimerStatusValue,
} from '../../contexts/timer/timerTypes';

/** The timer page's own record of a count-mode session finished with Complete. */
export interface ScreenCompletion {
  origin: 'stopwatch' | 'free';
  seconds: number;
  taskTitle: string | null;
  categoryId: string | null;
}

export interface ProgressInput {
  mode: TimerMode;
  isRunning: boolean;
  secondsLeft: number;
  secondsElapsed: number;
  freeCountdownTarget: number | null;
  stopwatchDisplaySeconds: number;
  /** Length of the current Pomodoro phase in seconds. */
  phaseLength: number;
  /** The current Pomodoro phase has run at all. */
  phaseUsed: boolean;
}

/** The progress values of the timer service as it stands. */
export function progressInput(timer: TimerContextValue): ProgressInput {
  return {
    mode: timer.mode,
    isRunning: timer.isRunning,
    secondsLeft: timer.secondsLeft,
    secondsElapsed: timer.secondsElapsed,
    freeCountdownTarget: timer.freeCountdownTarget,
    stopwatchDisplaySeconds: timer.stopwatchDisplaySeconds,
    phaseLength: timer.phaseDurationSeconds(timer.phase),
    phaseUsed: timer.phaseUsed,
  };
}

/**
 * Running, or part of the phase used, or a count mode with elapsed time or a countdown target. None of
 * it changes with the running seconds: `hasElapsed` says whether a count mode has any elapsed time.
 */
export function isInProgress(
  timer: Pick<TimerStatusValue, 'mode' | 'isRunning' | 'phaseUsed' | 'freeCountdownTarget'>,
  hasElapsed: boolean,
): boolean {
  if (timer.isRunning) return true;
  if (timer.mode === 'pomodoro') return timer.phaseUsed;
  return hasElapsed || timer.freeCountdownTarget !== null;
}

/** The ring's fraction, bounded to 0..1; null draws no arc (free mode and count-ups). */
export function ringProgress(input: ProgressInput): number | null {
  let fraction: number | null = null;
  if (input.mode === 'pomodoro') {
    if (input.phaseLength > 0) fraction = 1 - input.secondsLeft / input.phaseLength;
  } else if (input.mode === 'stopwatch' && input.freeCountdownTarget !== null && input.freeCountdownTarget > 0) {
    fraction = 1 - input.stopwatchDisplaySeconds / input.freeCountdownTarget;
  }
  if (fraction === null || !Number.isFinite(fraction)) return null;
  return Math.min(1, Math.max(0, fraction));
}

export type CompletionScreen =
  | { kind: 'cycle'; completion: PomodoroCycleCompletion }
  | { kind: 'session'; completion: ScreenCompletion | SessionCompletion }
  | null;

/** Pomodoro cycle complete wins over a finished count-mode session; the screen's own record over the engine's. */
export function pickCompletionScreen(
  mode: TimerMode,
  cycleCompletion: PomodoroCycleCompletion | null,
  screenCompletion: ScreenCompletion | null,
  sessionCompletion: SessionCompletion | null,
): CompletionScreen {
  if (cycleCompletion) return { kind: 'cycle', completion: cycleCompletion };
  // A count mode's completion belongs to that mode: a Pomodoro loaded afterwards shows its own views.
  if (mode === 'pomodoro') return null;
  const session = screenCompletion ?? sessionCompletion;
  if (session) return { kind: 'session', completion: session };
  return null;
}
