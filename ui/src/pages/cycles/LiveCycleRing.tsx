import { useLayoutEffect, useRef, useSyncExternalStore } from 'react';
import { clockSizeStep } from '../../components/timer/clockSize';
import { ProgressRing, type ProgressRingProps } from '../../components/timer/ProgressRing';
import { writeRing } from '../../components/timer/writeRing';
import type { CyclePlayerClock } from '../../cycles/cyclePlayerClock';

type LiveCycleRingProps = Omit<ProgressRingProps, 'fraction' | 'seconds' | 'clockRef' | 'arcRef'> & {
  clock: CyclePlayerClock;
  /** The current step's length in seconds. */
  length: number;
};

const stepFraction = (secondsLeft: number, length: number) => (length > 0 ? 1 - secondsLeft / length : 0);

/**
 * The player's ring for the current step. Each second of a running step is written into the clock's
 * text and the arc by the ring itself; it renders only when the clock's size step changes or the
 * player draws it again.
 */
export function LiveCycleRing({ clock, length, ...props }: LiveCycleRingProps) {
  useSyncExternalStore(clock.subscribe, () => clockSizeStep(clock.getState().secondsLeft));
  const clockRef = useRef<HTMLDivElement>(null);
  const arcRef = useRef<SVGCircleElement>(null);

  useLayoutEffect(() => {
    const write = () => {
      const seconds = clock.getState().secondsLeft;
      writeRing(clockRef.current, arcRef.current, seconds, stepFraction(seconds, length));
    };
    write();
    return clock.subscribe(write);
  }, [clock, length]);

  const seconds = clock.getState().secondsLeft;
  return (
    <ProgressRing {...props} fraction={stepFraction(seconds, length)} seconds={seconds} clockRef={clockRef} arcRef={arcRef} />
  );
}
