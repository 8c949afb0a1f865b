import { createContext } from 'react';
import type { EngineClock } from '../../timer/engineState';
import type { TimerClockValue, TimerContextValue, TimerStatusValue } from './timerTypes';

// Three views of one engine:
// - TimerStatusContext: state, settings, operations and derived values without the live seconds; its
//   value changes only when the shape changes (start, pause, phase end, settings...), never on ticks.
// - TimerClockContext: { secondsLeft, secondsElapsed, stopwatchDisplaySeconds }; changes once per
//   second of a running clock (the tick wakes at each second edge and publishes only a changed second).
// - TimerContext: both together (the full TimerContextValue) for the screens that show the clock.
// - TimerClockSourceContext: the engine's clock store itself, for readers that need only a fact derived
//   from the seconds (has any time elapsed?) and re-render only when that fact changes, or that read the
//   seconds at the moment of a click.
export const TimerStatusContext = createContext<TimerStatusValue | null>(null);
export const TimerClockContext = createContext<TimerClockValue | null>(null);
export const TimerContext = createContext<TimerContextValue | null>(null);

/** The engine's live-seconds store (stable for the engine's lifetime). */
export interface TimerClockSource {
  subscribeClock: (listener: () => void) => () => void;
  getClock: () => EngineClock;
}
export const TimerClockSourceContext = createContext<TimerClockSource | null>(null);
