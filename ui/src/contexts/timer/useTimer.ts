import { useCallback, useContext, useSyncExternalStore } from 'react';
import type { EngineClock } from '../../timer/engineState';
import {
  TimerClockContext,
  TimerClockSourceContext,
  TimerContext,
  TimerStatusContext,
  type TimerClockSource,
} from './timerContext';
import type { TimerClockValue, TimerContextValue, TimerStatusValue } from './timerTypes';

/** The whole timer service, live seconds included: re-renders once per second while a clock runs. */
export function useTimer(): TimerContextValue {
  const value = useContext(TimerContext);
  if (!value) throw new Error('useTimer must be used within TimerProvider');
  return value;
}

/** The timer without the live seconds: re-renders only when the state's shape changes. */
export function useTimerStatus(): TimerStatusValue {
  const value = useContext(TimerStatusContext);
  if (!value) throw new Error('useTimerStatus must be used within TimerProvider');
  return value;
}

/** Only the live seconds. */
export function useTimerClock(): TimerClockValue {
  const value = useContext(TimerClockContext);
  if (!value) throw new Error('useTimerClock must be used within TimerProvider');
  return value;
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
