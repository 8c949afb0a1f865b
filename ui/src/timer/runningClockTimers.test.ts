import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRunningClockTimers, msToNextSecondEdge, secondsPastEdgeToStep } from './runningClockTimers';

const browserTimers = {
  now: () => Date.now(),
  setTimeout: (callback: () => void, ms: number) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle: unknown) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

describe('the wait to the next second edge', () => {
  it.each([
    { anchor: 1_000_000, now: 1_000_000, wait: 1000 },
    { anchor: 1_000_000, now: 1_000_001, wait: 999 },
    { anchor: 1_000_300, now: 1_000_000, wait: 300 }, // a deadline ahead
    { anchor: 1_000_300, now: 1_005_299, wait: 1 },
    { anchor: 999_250, now: 1_000_000, wait: 250 }, // a start behind
    { anchor: null, now: 1_000_000, wait: 1000 },
  ])('anchor $anchor at $now waits $wait ms', ({ anchor, now, wait }) => {
    expect(msToNextSecondEdge(anchor, now)).toBe(wait);
  });
});

describe('the seconds past the next edge to a 10-second step', () => {
  it.each([
    { shown: 1500, direction: 'down', wait: 9 }, // 1499 next, 1490 nine seconds later
    { shown: 1491, direction: 'down', wait: 0 },
    { shown: 1, direction: 'down', wait: 0 },
    { shown: 0, direction: 'down', wait: 0 },
    { shown: 0, direction: 'up', wait: 9 },
    { shown: 9, direction: 'up', wait: 0 },
    { shown: 15, direction: 'up', wait: 4 },
  ] as const)('$shown counting $direction waits $wait s more', ({ shown, direction, wait }) => {
    expect(secondsPastEdgeToStep(shown, direction, 10)).toBe(wait);
  });
});

describe('running clock timers', () => {
  it('tick once per second, each just as the shown second changes, and stop with the clock', () => {
    const endsAt = Date.now() + 60_300;
    const seen: number[] = [];
    const hooks = { tick: () => seen.push(Date.now()), onDeadline: vi.fn(), setWakeLock: vi.fn() };
    const timers = createRunningClockTimers(browserTimers, hooks);
    timers.sync(true, endsAt);
    vi.advanceTimersByTime(10_000);
    expect(seen).toHaveLength(10);
    expect(seen.every((at) => (endsAt - at) % 1000 === 0)).toBe(true);
    expect(hooks.setWakeLock).toHaveBeenCalledWith(true);

    timers.sync(false, null);
    vi.advanceTimersByTime(10_000);
    expect(seen).toHaveLength(10);
    expect(hooks.setWakeLock).toHaveBeenLastCalledWith(false);
  });

  it('a count up follows the edges of its start; a new anchor moves the tick at once', () => {
    const seen: number[] = [];
    const timers = createRunningClockTimers(browserTimers, {
      tick: () => seen.push(Date.now()),
      onDeadline: vi.fn(),
      setWakeLock: vi.fn(),
    });
    const startedAt = Date.now() - 400;
    timers.sync(true, null, startedAt);
    vi.advanceTimersByTime(3_000);
    expect(seen.map((at) => (at - startedAt) % 1000)).toEqual([0, 0, 0]);

    const endsAt = Date.now() + 10_250; // resumed with a deadline
    seen.length = 0;
    timers.sync(true, endsAt, startedAt);
    vi.advanceTimersByTime(3_000);
    expect(seen.map((at) => (endsAt - at) % 1000)).toEqual([0, 0, 0]);
    timers.stop();
  });
});
