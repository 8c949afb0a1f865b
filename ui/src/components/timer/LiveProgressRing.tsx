import { useCallback, useRef } from 'react';
import {
  timerAt,
  useClockWriter,
  useTimerClockSelector,
  useTimerClockSource,
  useTimerStatus,
} from '../../contexts/timer/useTimer';
import type { EngineClock } from '../../timer/engineState';
import { clockSizeStep } from './clockSize';
import { ProgressRing, type ProgressRingProps } from './ProgressRing';
import { progressInput, ringProgress } from './timerPageState';
import { writeRing } from './writeRing';

type LiveProgressRingProps = Omit<ProgressRingProps, 'fraction' | 'seconds' | 'clockRef' | 'arcRef'>;

/**
 * The session view's ring, following the running seconds. A tick writes the clock's text and the arc's
 * offset into the document itself (`useClockWriter`) instead of rendering; the ring renders only when its
 * look changes beyond those two values (an arc or none, the clock's size step) or when its status or
 * props change.
 */
export function LiveProgressRing(props: LiveProgressRingProps) {
  const status = useTimerStatus();
  const source = useTimerClockSource();

  const read = useCallback(
    (clock: EngineClock) => {
      const timer = timerAt(status, clock);
      const seconds = timer.mode === 'pomodoro' ? timer.secondsLeft : timer.stopwatchDisplaySeconds;
      return { fraction: ringProgress(progressInput(timer)), seconds };
    },
    [status],
  );
  const selectLook = useCallback(
    (clock: EngineClock) => {
      const { fraction, seconds } = read(clock);
      return `${fraction === null ? 'bare' : 'arc'}:${clockSizeStep(seconds)}`;
    },
    [read],
  );
  useTimerClockSelector(selectLook);

  const clockRef = useRef<HTMLDivElement>(null);
  const arcRef = useRef<SVGCircleElement>(null);
  const write = useCallback(
    (clock: EngineClock) => {
      const { fraction, seconds } = read(clock);
      writeRing(clockRef.current, arcRef.current, seconds, fraction);
    },
    [read],
  );
  useClockWriter(write);

  const { fraction, seconds } = read(source.getClock());
  return <ProgressRing {...props} fraction={fraction} seconds={seconds} clockRef={clockRef} arcRef={arcRef} />;
}
