import { useCallback, useContext, useLayoutEffect, useMemo, useSyncExternalStore } from 'react';
import type { EngineClock } from '../../timer/engineState';
import { stopwatchDisplaySeconds } from '../../timer/sessionView';
import { TimerClockSourceContext, TimerStatusContext, type TimerClockSource } from './timerContext';
import type { ActiveStudyCycle, TimerClockValue, TimerContextValue, TimerStatusValue } from './timerTypes';

/** The whole timer service, live seconds included: re-renders its reader once per second while a clock runs. */
export function useTimer(): TimerContextValue {
  const status = useTimerStatus();
  const source = useTimerClockSource();
  const clock = useSyncExternalStore(source.subscribeClock, source.getClock);
  return useMemo<TimerContextValue>(() => timerAt(status, clock), [status, clock]);
}

/** The clock's values for `clock` in the status's mode. */
export function clockValue(status: Pick<TimerStatusValue, 'mode' | 'freeCountdownTarget'>, clock: EngineClock): TimerClockValue {
  return {
    secondsLeft: clock.secondsLeft,
    secondsElapsed: clock.secondsElapsed,
    stopwatchDisplaySeconds: stopwatchDisplaySeconds({
      mode: status.mode,
      freeCountdownTarget: status.freeCountdownTarget,
      secondsElapsed: clock.secondsElapsed,
    }),
  };
}

/** The whole timer at one reading of the clock, the registered cycle's running seconds included. */
export function timerAt(status: TimerStatusValue, clock: EngineClock): TimerContextValue {
  return { ...withClock(status, clockValue(status, clock)), activeCycle: liveCycle(status.activeCycle, clock) };
}

/** The registered study cycle with the seconds left at this reading of the clock. */
export function liveCycle(cycle: ActiveStudyCycle | null, clock: EngineClock): ActiveStudyCycle | null {
  const seconds = clock.cycleSecondsLeft;
  if (!cycle || seconds === undefined || seconds === cycle.secondsLeft) return cycle;
  return { ...cycle, secondsLeft: seconds };
}

function withClock(status: TimerStatusValue, clock: TimerClockValue): TimerContextValue {
  return { ...status, ...clock, pomodoroSession: { ...status.pomodoroSession, secondsLeft: clock.secondsLeft } };
}

/**
 * Runs `write` with the live seconds now and at each change of them, outside rendering: for the few
 * elements that show the running seconds and set them on the document themselves. A render each second
 * costs React's work and, in WebKit, a round trip through the network process for the task React
 * schedules after a commit (its scheduler posts to a MessageChannel). `write` should be stable
 * (`useCallback`); a new one is run at once.
 */
export function useClockWriter(write: (clock: EngineClock) => void): void {
  const source = useTimerClockSource();
  useLayoutEffect(() => {
    write(source.getClock());
    return source.subscribeClock(() => write(source.getClock()));
  }, [source, write]);
}

/** The timer without the live seconds: re-renders only when the state's shape changes. */
export function useTimerStatus(): TimerStatusValue {
  const value = useContext(TimerStatusContext);
  if (!value) throw new Error('useTimerStatus must be used within TimerProvider');
  return value;
}

/** Only the live seconds (and the count modes' shown seconds, which depend on the mode). */
export function useTimerClock(): TimerClockValue {
  const { mode, freeCountdownTarget } = useTimerStatus();
  const source = useTimerClockSource();
  const clock = useSyncExternalStore(source.subscribeClock, source.getClock);
  return useMemo(() => clockValue({ mode, freeCountdownTarget }, clock), [clock, mode, freeCountdownTarget]);
}

/** The engine's clock store: read the seconds at the moment they are needed (a click) without following them. */
export function useTimerClockSource(): TimerClockSource {
  const value = useContext(TimerClockSourceContext);
  if (!value) throw new Error('useTimerClockSource must be used within TimerProvider');
  return value;
}

/**
 * A value derived from the live seconds that re-renders its reader only when the value itself changes
 * (e.g. "has any time elapsed"), not on every second. `select` must return a primitive.
 */
export function useTimerClockSelector<T extends string | number | boolean | null>(select: (clock: EngineClock) => T): T {
  const source = useTimerClockSource();
  const read = useCallback(() => select(source.getClock()), [select, source]);
  return useSyncExternalStore(source.subscribeClock, read);
}

/** Any time of the current count-mode session has elapsed. */
export const hasElapsedTime = (clock: EngineClock): boolean => clock.secondsElapsed > 0;
