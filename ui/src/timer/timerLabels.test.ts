import { describe, expect, it } from 'vitest';
import { isBreakStep } from './timerLabels';

describe('isBreakStep', () => {
  it.each([
    [{ item_type: 'subject', duration_minutes: 50 }, false],
    [{ item_type: 'short_break', duration_minutes: 10 }, true],
    [{ item_type: 'long_break', duration_minutes: 25 }, true],
    // An older spelling that stored rows may still carry.
    [{ item_type: 'break', duration_minutes: 10 }, true],
    [{ type: 'long_break', duration_minutes: 25 }, true],
    [{ duration_minutes: 50 }, false],
  ])('%o → %s', (step, expected) => {
    expect(isBreakStep(step)).toBe(expected);
  });
});
