import { isValidTimestamp } from './clock';
import { createDeadlineScheduler, type SchedulerTimers } from './deadlineScheduler';

/** The tick's wait when the clock has no instant to count from (it cannot change then). */
export const IDLE_TICK_MS = 1000;

/**
 * Milliseconds from `now` to the next whole-second edge of a clock counted from `anchor` (the end
 * of a countdown, or the start of a count up): the moment its shown second changes.
 */
export function msToNextSecondEdge(anchor: number | null, now: number): number {
  if (!isValidTimestamp(anchor)) return IDLE_TICK_MS;
  const into = (((now - anchor) % 1000) + 1000) % 1000;
  return 1000 - into;
}

/**
 * Whole seconds to wait past the next second edge until a clock showing `shown` (counting `down` or
 * up) shows a multiple of `step` seconds.
 */
export function secondsPastEdgeToStep(shown: number, direction: 'down' | 'up', step: number): number {
  if (direction === 'down') return Math.max(0, shown - 1) % step;
  return (step - ((shown + 1) % step)) % step;
}

export interface RunningClockHooks {
  /** One display step, at each whole-second edge while the clock runs. */
  tick: () => void;
  /** The armed deadline was reached (stale deadlines never get here). */
  onDeadline: (endsAt: number) => void;
  /** Take (true) or give back (false) the screen wake lock. */
  setWakeLock: (held: boolean) => void;
  /**
   * Milliseconds to wait past the next second edge before the next step (a hidden page needs only
   * some of the seconds); none when absent.
   */
  extraWait?: () => number;
}

export interface RunningClockTimers {
  /**
   * Brings the display tick, the deadline timer and the wake lock in line with the clock. The tick
   * wakes when the shown second changes: at the second edges of `endsAt`, or of `startedAt` for a
   * clock that counts up without an end.
   */
  sync: (isRunning: boolean, endsAt: number | null, startedAt?: number | null) => void;
  /** Arms the tick afresh (the page was shown or hidden: the next wake-up may be nearer). */
  rearm: () => void;
  /** Stops the tick and the deadline timer and gives the wake lock back. */
  stop: () => void;
}

/**
 * The timers a running clock needs: shared by the timer engine and the study-cycle player. The
 * display tick is one timeout to the next second edge, re-armed after each step, rather than a
 * fixed-rate interval: the page wakes once per shown second and no more.
 */
export function createRunningClockTimers(timers: SchedulerTimers, hooks: RunningClockHooks): RunningClockTimers {
  const scheduler = createDeadlineScheduler(({ endsAt }) => hooks.onDeadline(endsAt), timers);
  let tickHandle: unknown = null;
  let anchor: number | null = null;
  let running = false;
  let wakeLockHeld = false;

  function armTick(): void {
    const wait = msToNextSecondEdge(anchor, timers.now()) + (hooks.extraWait?.() ?? 0);
    tickHandle = timers.setTimeout(onTick, wait);
  }

  function onTick(): void {
    tickHandle = null;
    hooks.tick();
    // The step may have stopped the clock, or its commit re-armed the tick already.
    if (running && tickHandle === null) armTick();
  }

  function stopTick(): void {
    if (tickHandle !== null) timers.clearTimeout(tickHandle);
    tickHandle = null;
  }

  function setWakeLock(held: boolean): void {
    if (held === wakeLockHeld) return;
    wakeLockHeld = held;
    hooks.setWakeLock(held);
  }

  function sync(isRunning: boolean, endsAt: number | null, startedAt: number | null = null): void {
    running = isRunning;
    const nextAnchor = isValidTimestamp(endsAt) ? endsAt : isValidTimestamp(startedAt) ? startedAt : null;
    if (!isRunning) {
      stopTick();
    } else if (tickHandle === null || nextAnchor !== anchor) {
      stopTick();
      anchor = nextAnchor;
      armTick();
    }
    const armed = scheduler.getActiveDeadline();
    if (isRunning && isValidTimestamp(endsAt)) {
      if (armed?.endsAt !== endsAt) scheduler.schedule(endsAt);
    } else if (armed) {
      scheduler.cancel();
    }
    setWakeLock(isRunning);
  }

  function rearm(): void {
    if (!running) return;
    stopTick();
    armTick();
  }

  function stop(): void {
    running = false;
    stopTick();
    scheduler.cancel();
    setWakeLock(false);
  }

  return { sync, rearm, stop };
}
