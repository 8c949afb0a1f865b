import { describe, expect, it } from 'vitest';
import { countdownElapsed, formatClock, isValidTimestamp, secondsUntil } from './clock';

describe('clock arithmetic', () => {
  it.each([
    [0, '00:00'],
    [-5, '00:00'],
    [59.9, '00:59'],
    [61, '01:01'],
    [3599, '59:59'],
    [3600, '1:00:00'],
    [36_061, '10:01:01'],
  ])('formats %s seconds as %s', (seconds, text) => {
    expect(formatClock(seconds)).toBe(text);
  });

  it.each([
    [10_000, 0, 10],
    [10_001, 0, 11],
    [10_000, 10_000, 0],
    [10_000, 20_000, 0],
  ])('deadline %s at %s leaves %s whole seconds (rounded up, never negative)', (deadline, now, left) => {
    expect(secondsUntil(deadline, now)).toBe(left);
  });

  it.each([null, 0, -1, Number.NaN, Number.POSITIVE_INFINITY, '5'])('%s is no deadline', (value) => {
    expect(isValidTimestamp(value)).toBe(false);
    expect(secondsUntil(value, 0)).toBeNull();
  });

  it('a countdown has elapsed its length minus what is left, within 0..length', () => {
    expect(countdownElapsed(60, 45_000, 0)).toBe(15);
    expect(countdownElapsed(60, 1_000, 5_000)).toBe(60);
    expect(countdownElapsed(60, 120_000, 0)).toBe(0);
  });
});
