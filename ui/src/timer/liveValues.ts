import { countdownElapsed, isValidTimestamp, secondsUntil, wholeSecondsSince } from './clock';
import { isCountMode, isCountdown, type EngineState } from './engineState';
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
  | 'subSecondMs'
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

/** Count modes: the exact milliseconds counted at `now`. */
export function liveElapsedMs(state: Timing, now: number): number {
  if (!state.isRunning) return state.secondsElapsed * 1000 + state.subSecondMs;
  if (isCountdown(state) && isValidTimestamp(state.endsAt)) {
    const total = (state.freeCountdownTarget ?? 0) * 1000;
    return Math.max(0, Math.min(total, total - (state.endsAt - now)));
  }
  if (!isValidTimestamp(state.phaseStartAt)) return state.secondsElapsed * 1000;
  return state.accumulatedSeconds * 1000 + Math.max(0, now - state.phaseStartAt);
}

/** "pomodoro": the exact milliseconds left at `now`. */
export function liveMsLeft(state: Timing, now: number): number {
  if (!state.isRunning) return Math.max(0, state.secondsLeft * 1000 - state.subSecondMs);
  if (isValidTimestamp(state.endsAt)) return Math.max(0, state.endsAt - now);
  return liveSecondsLeft(state, now) * 1000;
}

/**
 * Where a clock stops at `now`: the whole seconds shown (elapsed in a count mode, left in "pomodoro")
 * and the part of a second already run beyond them.
 */
export function stoppedClock(state: Timing, now: number): { seconds: number; subSecondMs: number } {
  if (isCountMode(state)) {
    const elapsedMs = liveElapsedMs(state, now);
    const seconds = Math.floor(elapsedMs / 1000);
    return { seconds, subSecondMs: elapsedMs - seconds * 1000 };
  }
  const leftMs = liveMsLeft(state, now);
  const seconds = Math.ceil(leftMs / 1000);
  return { seconds, subSecondMs: seconds * 1000 - leftMs };
}

/** A stopped Pomodoro phase has run at all (a part of a second counts). */
export function phaseWasRun(state: Timing): boolean {
  const length = currentPhaseSeconds(state);
  return state.secondsLeft < length || (state.mode === 'pomodoro' && state.subSecondMs > 0);
}

/** Seconds of the current Pomodoro phase already used, bounded to the phase length. */
export function workSecondsUsed(state: Timing, now: number): number {
  const length = currentPhaseSeconds(state);
  const clamp = (value: number) => Math.max(0, Math.min(length, value));
  if (!state.isRunning) return clamp(length - liveMsLeft(state, now) / 1000);
  const untilDeadline = secondsUntil(state.endsAt, now);
  if (untilDeadline !== null) return clamp(length - untilDeadline);
  if (isValidTimestamp(state.phaseStartAt)) return clamp(wholeSecondsSince(state.phaseStartAt, now));
  return 0;
}
