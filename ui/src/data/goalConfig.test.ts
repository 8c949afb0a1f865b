import { describe, expect, it } from 'vitest';
import { goalMinutesForDate, isRestDay, normalizeGoalConfig, weeklyGoalMinutes } from './goalConfig';

const allDays = (n: number) => Object.fromEntries([0, 1, 2, 3, 4, 5, 6].map((d) => [String(d), n]));

describe('daily goal reading', () => {
  it.each([
    ['null', null, { mode: 'fixed', fixedMinutes: 240, weeklyMinutes: allDays(240) }],
    ['a number', 90, { mode: 'fixed', fixedMinutes: 240, weeklyMinutes: allDays(240) }],
    ['an array', [1], { mode: 'fixed', fixedMinutes: 240, weeklyMinutes: allDays(240) }],
    ['negative minutes only', { mode: 'fixed', fixedMinutes: -5 }, { mode: 'fixed', fixedMinutes: 240 }],
    ['an unknown mode', { mode: 'weird', fixedMinutes: 60.6 }, { mode: 'fixed', fixedMinutes: 61 }],
    ['a text number', { fixedMinutes: '60' }, { fixedMinutes: 240 }],
    ['infinite minutes', { fixedMinutes: Infinity }, { fixedMinutes: 240 }],
  ])('%s', (_name, raw, want) => {
    expect(normalizeGoalConfig(raw)).toMatchObject(want);
  });

  it('reads weekday entries under numeric or text keys and repairs only the invalid ones', () => {
    const goal = normalizeGoalConfig({
      mode: 'flexible',
      fixedMinutes: 30,
      weeklyMinutes: { 0: 0, '1': 120, 2: -1, 3: 'x', 6: 0 },
    });
    expect(goal.weeklyMinutes).toEqual({ '0': 0, '1': 120, '2': 240, '3': 240, '4': 240, '5': 240, '6': 0 });
    expect(goal.fixedMinutes).toBe(30);
  });

  it('derives minutes for a date, rest days and the weekly total', () => {
    const flexible = normalizeGoalConfig({ mode: 'flexible', weeklyMinutes: { ...allDays(60), 6: 0 } });
    const saturday = new Date(2026, 11, 19, 12);
    const monday = new Date(2026, 11, 14, 12);
    expect(isRestDay(flexible, saturday)).toBe(true);
    expect(goalMinutesForDate(flexible, monday)).toBe(60);
    expect(weeklyGoalMinutes(flexible)).toBe(360);
    const fixed = normalizeGoalConfig({ mode: 'fixed', fixedMinutes: 45, weeklyMinutes: allDays(0) });
    expect(isRestDay(fixed, saturday)).toBe(false);
    expect(weeklyGoalMinutes(fixed)).toBe(315);
  });
});
