import { isValidTimestamp } from './clock';
import { createDeadlineScheduler, type SchedulerTimers } from './deadlineScheduler';

export const TICK_MS = 250;

export interface IntervalTimers extends SchedulerTimers {
  setInterval: (callback: () => void, ms: number) => unknown;
  clearInterval: (handle: unknown) => void;
}

export interface RunningClockHooks {
  /** One display step, every 250 ms while the clock runs. */
  tick: () => void;
  /** The armed deadline was reached (stale deadlines never get here). */
  onDeadline: (endsAt: number) => void;
  /** Take (true) or give back (false) the screen wake lock. */
  setWakeLock: (held: boolean) => void;
}

export interface RunningClockTimers {
  /** Brings the display tick, the deadline timer and the wake lock in line with the clock. */
  sync: (isRunning: boolean, endsAt: number | null) => void;
  /** Stops the tick and the deadline timer and gives the wake lock back. */
  stop: () => void;
}

/** The timers a running clock needs: shared by the timer engine and the study-cycle player. */
export function createRunningClockTimers(timers: IntervalTimers, hooks: RunningClockHooks): RunningClockTimers {
  const scheduler = createDeadlineScheduler(({ endsAt }) => hooks.onDeadline(endsAt), timers);
  let tickHandle: unknown = null;
  let wakeLockHeld = false;

  function setWakeLock(held: boolean): void {
    if (held === wakeLockHeld) return;
    wakeLockHeld = held;
    hooks.setWakeLock(held);
  }

  function sync(isRunning: boolean, endsAt: number | null): void {
    if (isRunning && tickHandle === null) {
      tickHandle = timers.setInterval(hooks.tick, TICK_MS);
    } else if (!isRunning && tickHandle !== null) {
      timers.clearInterval(tickHandle);
      tickHandle = null;
    }
    const armed = scheduler.getActiveDeadline();
    if (isRunning && isValidTimestamp(endsAt)) {
      if (armed?.endsAt !== endsAt) scheduler.schedule(endsAt);
    } else if (armed) {
      scheduler.cancel();
    }
    setWakeLock(isRunning);
  }

  function stop(): void {
    if (tickHandle !== null) timers.clearInterval(tickHandle);
    tickHandle = null;
    scheduler.cancel();
    setWakeLock(false);
  }

  return { sync, stop };
}
