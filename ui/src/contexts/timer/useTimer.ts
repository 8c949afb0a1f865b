import { useContext } from 'react';
import { TimerClockContext, TimerContext, TimerStatusContext } from './timerContext';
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
