import { createContext } from 'react';
import type { EngineClock } from '../../timer/engineState';
import type { TimerStatusValue } from './timerTypes';

// Two views of one engine, both stable while a clock runs:
// - TimerStatusContext: state, settings, operations and derived values without the live seconds; its
//   value changes only when the shape changes (start, pause, phase end, settings...), never on ticks.
// - TimerClockSourceContext: the engine's clock store itself (the tick wakes at each second edge and
//   publishes only a changed second). Readers of the seconds subscribe to it themselves (`useTimer`,
//   `useTimerClock`, `useTimerClockSelector`), so a tick renders those readers and nothing above them:
//   no provider re-renders with the clock, and no context change walks the whole tree every second.
export const TimerStatusContext = createContext<TimerStatusValue | null>(null);

/** The engine's live-seconds store (stable for the engine's lifetime). */
export interface TimerClockSource {
  subscribeClock: (listener: () => void) => () => void;
  getClock: () => EngineClock;
}
export const TimerClockSourceContext = createContext<TimerClockSource | null>(null);
