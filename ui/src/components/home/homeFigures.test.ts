import { describe, expect, it } from 'vitest';
import type { GoalConfig } from '../../data/types';
import { cycleToContinue, dateLine, greetingKey, openTasks, todayFigures } from './homeFigures';

const at = (text: string) => new Date(text);
const fixed = (minutes: number): GoalConfig => ({ mode: 'fixed', fixedMinutes: minutes, weeklyMinutes: {} }) as GoalConfig;
const session = (started: string, minutes: number) => ({ started_at: at(started).toISOString(), duration_minutes: minutes });

describe('the greeting and the date', () => {
  it.each([
    ['2026-03-10T00:00', 'dashboard.greetingMorning'],
    ['2026-03-10T11:59', 'dashboard.greetingMorning'],
    ['2026-03-10T12:00', 'dashboard.greetingAfternoon'],
    ['2026-03-10T17:59', 'dashboard.greetingAfternoon'],
    ['2026-03-10T18:00', 'dashboard.greetingEvening'],
  ])('at %s: %s', (time, key) => {
    expect(greetingKey(at(time))).toBe(key);
  });

  it('writes the date with two-digit day and month', () => {
    expect(dateLine(at('2026-03-04T09:00'))).toBe('04 · 03 · 2026');
  });
});

describe("today's figures", () => {
  const now = at('2026-03-10T20:00');

  it.each([
    [[90], 240, 38],
    [[200, 100], 240, 100],
    [[], 240, 0],
  ])('minutes %j against a %i-minute goal fill %i %%', (durations, goal, progress) => {
    const rows = durations.map((minutes, index) => session(`2026-03-10T0${index + 8}:00`, minutes));
    const figures = todayFigures(rows, fixed(goal), now);
    expect(figures.progress).toBe(progress);
    expect(figures.sessions).toBe(durations.length);
  });

  it('shows a rest day as goal 0 with an empty bar', () => {
    expect(todayFigures([session('2026-03-10T09:00', 50)], fixed(0), now)).toMatchObject({ goal: 0, progress: 0, minutes: 50 });
  });

  it('counts a session that ran past midnight for the day it started on', () => {
    const rows = [session('2026-03-09T23:30', 60), session('2026-03-10T08:00', 25)];
    const figures = todayFigures(rows, fixed(240), now);
    expect(figures).toMatchObject({ minutes: 25, sessions: 1, streak: 2 });
  });
});

describe('the open tasks', () => {
  it('orders by priority, keeps the order within one, leaves out done tasks and shows at most four', () => {
    const tasks = [
      { title: 'a', priority: 'P3', is_completed: false },
      { title: 'b', priority: 'P1', is_completed: false },
      { title: 'x', priority: 'P1', is_completed: true },
      { title: 'c', priority: 'P2', is_completed: false },
      { title: 'd', priority: 'P1', is_completed: false },
      { title: 'e', priority: null, is_completed: false },
      { title: 'f', priority: 'P9', is_completed: false },
    ];
    expect(openTasks(tasks).map((task) => task.title)).toEqual(['b', 'd', 'c', 'a']);
    expect(openTasks(tasks, 10).map((task) => task.title)).toEqual(['b', 'd', 'c', 'a', 'e', 'f']);
  });
});

describe('the cycle to continue', () => {
  const cycle = (id: string, steps: number) => ({
    id,
    study_cycle_items: Array.from({ length: steps }, (_, index) => ({ label: `${id}-${index}` })),
  });
  const cycles = [cycle('newest', 2), cycle('recorded', 8)];

  it.each([
    ['no record: the first cycle at its first step', null, 'newest-0'],
    ['the recorded cycle at its recorded step', { cycleId: 'recorded', currentStepIndex: 2 }, 'recorded-2'],
    ['a record of a deleted cycle: the first cycle', { cycleId: 'gone', currentStepIndex: 5 }, 'newest-0'],
    ['a recorded step beyond the steps: no card', { cycleId: 'recorded', currentStepIndex: 8 }, null],
  ])('%s', (_, record, label) => {
    expect(cycleToContinue<{ label: string }, (typeof cycles)[number]>(cycles, record)?.step.label ?? null).toBe(label);
  });

  it('offers nothing without cycles', () => {
    expect(cycleToContinue([], null)).toBeNull();
  });
});
