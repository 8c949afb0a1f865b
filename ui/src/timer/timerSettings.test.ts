import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, normalizeSettings, parseSettings, phaseSeconds } from './timerSettings';

describe('timer settings', () => {
  it('keeps numbers of at least 1 (rounded) and defaults every other field on its own', () => {
    expect(
      normalizeSettings({
        workMinutes: 44.6,
        shortBreakMinutes: 0,
        longBreakMinutes: '30',
        longBreakInterval: Number.POSITIVE_INFINITY,
        stopwatchMinutes: 1,
      }),
    ).toEqual({ ...DEFAULT_SETTINGS, workMinutes: 45, stopwatchMinutes: 1 });
  });

  it.each([null, 'not json', '[1,2]', '42'])('unreadable record %s gives the defaults', (text) => {
    expect(parseSettings(text)).toEqual(DEFAULT_SETTINGS);
  });

  it('takes a phase length from the queue entry only when the entry is of that phase', () => {
    const queue = [{ phase: 'work' as const, minutes: 20 }];
    expect(phaseSeconds(DEFAULT_SETTINGS, queue, 0, 'work')).toBe(1200);
    expect(phaseSeconds(DEFAULT_SETTINGS, queue, 0, 'short_break')).toBe(600);
    expect(phaseSeconds(DEFAULT_SETTINGS, queue, 3, 'work')).toBe(3000);
  });
});
