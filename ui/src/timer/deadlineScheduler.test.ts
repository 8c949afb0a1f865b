import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MAX_TIMEOUT_MS, createDeadlineScheduler } from './deadlineScheduler';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

describe('deadline scheduler', () => {
  it('splits a wait longer than the platform limit and fires once at the deadline', () => {
    const fired = vi.fn();
    const spy = vi.spyOn(globalThis, 'setTimeout');
    const scheduler = createDeadlineScheduler(fired);
    const deadline = Date.now() + 30 * 24 * 3600 * 1000;
    scheduler.schedule(deadline);
    expect(spy.mock.calls.every(([, ms]) => (ms ?? 0) <= MAX_TIMEOUT_MS)).toBe(true);
    vi.advanceTimersByTime(MAX_TIMEOUT_MS);
    expect(fired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(deadline - Date.now());
    expect(fired).toHaveBeenCalledTimes(1);
    expect(fired).toHaveBeenCalledWith({ endsAt: deadline, generation: 1 });
    expect(scheduler.getActiveDeadline()).toBeNull();
  });

  it('a replaced or cancelled deadline never fires', () => {
    const fired = vi.fn();
    const scheduler = createDeadlineScheduler(fired);
    scheduler.schedule(Date.now() + 1_000);
    scheduler.schedule(Date.now() + 5_000);
    expect(scheduler.getActiveDeadline()).toEqual({ endsAt: Date.now() + 5_000, generation: 2 });
    vi.advanceTimersByTime(2_000);
    expect(fired).not.toHaveBeenCalled();
    scheduler.cancel();
    vi.advanceTimersByTime(10_000);
    expect(fired).not.toHaveBeenCalled();
    expect(scheduler.getActiveDeadline()).toBeNull();
  });

  it('re-arms when its timer fires early (clock moved back) instead of reporting the deadline', () => {
    const fired = vi.fn();
    const scheduler = createDeadlineScheduler(fired);
    const deadline = Date.now() + 1_000;
    scheduler.schedule(deadline);
    vi.setSystemTime(Date.now() - 5_000);
    vi.advanceTimersByTime(1_000);
    expect(fired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(5_000);
    expect(fired).toHaveBeenCalledTimes(1);
  });

  it('ignores an invalid deadline', () => {
    const fired = vi.fn();
    const scheduler = createDeadlineScheduler(fired);
    scheduler.schedule(null);
    vi.advanceTimersByTime(10_000);
    expect(fired).not.toHaveBeenCalled();
    expect(scheduler.getActiveDeadline()).toBeNull();
  });
});
