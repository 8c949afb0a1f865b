import { isValidTimestamp } from './clock';

// Browsers run a timeout at once when its delay does not fit in a signed 32-bit number, so long waits
// are armed in slices of at most this length.
export const MAX_TIMEOUT_MS = 2_147_000_000;

export interface ActiveDeadline {
  endsAt: number;
  generation: number;
}

export interface DeadlineScheduler {
  schedule: (deadline: number | null) => void;
  cancel: () => void;
  getActiveDeadline: () => ActiveDeadline | null;
}

export interface SchedulerTimers {
  now: () => number;
  setTimeout: (callback: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

const browserTimers: SchedulerTimers = {
  now: () => Date.now(),
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * One timer per deadline. Each schedule or cancel bumps the generation, so a timer armed for an older
 * deadline that still fires finds a different generation and does nothing.
 */
export function createDeadlineScheduler(
  onDeadline: (deadline: ActiveDeadline) => void,
  timers: SchedulerTimers = browserTimers,
): DeadlineScheduler {
  let generation = 0;
  let active: ActiveDeadline | null = null;
  let handle: unknown = null;

  function clear(): void {
    if (handle !== null) timers.clearTimeout(handle);
    handle = null;
  }

  function arm(target: ActiveDeadline): void {
    const remaining = target.endsAt - timers.now();
    const delay = Math.min(MAX_TIMEOUT_MS, Math.max(1, Math.ceil(remaining)));
    handle = timers.setTimeout(() => fire(target), delay);
  }

  function fire(target: ActiveDeadline): void {
    handle = null;
    if (active === null || target.generation !== generation || active.endsAt !== target.endsAt) return;
    if (target.endsAt - timers.now() > 0) {
      arm(target);
      return;
    }
    active = null;
    onDeadline(target);
  }

  function cancel(): void {
    clear();
    generation += 1;
    active = null;
  }

  function schedule(deadline: number | null): void {
    clear();
    generation += 1;
    active = null;
    if (!isValidTimestamp(deadline)) return;
    active = { endsAt: deadline, generation };
    arm(active);
  }

  return { schedule, cancel, getActiveDeadline: () => (active ? { ...active } : null) };
}
