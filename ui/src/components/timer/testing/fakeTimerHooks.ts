import { useLayoutEffect } from 'react';
import type { TimerContextValue } from '../../../contexts/timer/timerTypes';
import type { EngineClock } from '../../../timer/engineState';
import { useRenderCount } from './renderTimerUi';

/**
 * Stand-ins for every hook of `contexts/timer/useTimer`, all reading one fake service; a test mocks the
 * module with them (`vi.mock(path, async () => (await import(...)).fakeTimerHooks(() => fake))`) and
 * `refresh()` of the render helper reaches every reader.
 */
export function fakeTimerHooks(current: () => TimerContextValue) {
  const read = () => {
    useRenderCount();
    return current();
  };
  return {
    useTimer: read,
    useTimerStatus: read,
    useTimerClock: read,
    useTimerClockSource: () => ({ subscribeClock: () => () => {}, getClock: (): EngineClock => current() }),
    useTimerClockSelector: <T,>(select: (clock: EngineClock) => T): T => select(read()),
    hasElapsedTime: (clock: EngineClock) => clock.secondsElapsed > 0,
    // The fake's clock is the whole service, so the timer at a reading is that reading.
    timerAt: (status: TimerContextValue, clock: EngineClock): TimerContextValue => ({ ...status, ...clock }),
    // Writes after every render of its reader, which `refresh()` reaches like any other.
    useClockWriter: (write: (clock: EngineClock) => void) => {
      const value = read();
      useLayoutEffect(() => write(value));
    },
  };
}
