import { countdownElapsed, isValidTimestamp, secondsUntil, wholeSecondsSince } from './clock';
import { isCountdown, type EngineState } from './engineState';
import { phaseSeconds } from './timerSettings';

type Timing = Pick<
  EngineState,
  | 'mode'
  | 'phase'
  | 'isRunning'
  | 'secondsLeft'
  | 'secondsElapsed'
  | 'freeCountdownTarget'
  | 'phaseStartAt'
  | 'endsAt'
  | 'accumulatedSeconds'
  | 'settings'
  | 'pomodoroQueue'
  | 'pomodoroQueueIndex'
>;

export function currentPhaseSeconds(state: Timing): number {
  return phaseSeconds(state.settings, state.pomodoroQueue, state.pomodoroQueueIndex, state.phase);
}

/** Count modes: the elapsed seconds at `now` (the stored value while stopped). */
export function liveElapsedSeconds(state: Timing, now: number): number {
  if (!state.isRunning) return state.secondsElapsed;
  if (isCountdown(state) && isValidTimestamp(state.endsAt)) {
    return countdownElapsed(state.freeCountdownTarget ?? 0, state.endsAt, now);
  }
  if (!isValidTimestamp(state.phaseStartAt)) return state.secondsElapsed;
  return state.accumulatedSeconds + wholeSecondsSince(state.phaseStartAt, now);
}

/** "pomodoro": the remaining seconds at `now` (the stored value while stopped). */
export function liveSecondsLeft(state: Timing, now: number): number {
  if (!state.isRunning) return state.secondsLeft;
  const untilDeadline = secondsUntil(state.endsAt, now);
  if (untilDeadline !== null) return untilDeadline;
  if (!isValidTimestamp(state.phaseStartAt)) return state.secondsLeft;
  return Math.max(0, currentPhaseSeconds(state) - wholeSecondsSince(state.phaseStartAt, now));
}

/** Seconds of the current Pomodoro phase already used, bounded to the phase length. */
export function workSecondsUsed(state: Timing, now: number): number {
  const length = currentPhaseSeconds(state);
  const clamp = (value: number) => Math.max(0, Math.min(length, value));
  if (!state.isRunning) return Math.max(0, length - state.secondsLeft);
  const untilDeadline = secondsUntil(state.endsAt, now);
  if (untilDeadline !== null) return clamp(length - untilDeadline);
  if (isValidTimestamp(state.phaseStartAt)) return clamp(wholeSecondsSince(state.phaseStartAt, now));
  return 0;
}
