import { describe, expect, it } from 'vitest';
import { initialEngineState } from './engineState';
import { buildRunRecord, parseRunRecord, restoreRunRecord } from './runRecord';
import { DEFAULT_SETTINGS } from './timerSettings';

const NOW = 10_000_000;
const context = { now: NOW, settings: DEFAULT_SETTINGS, lastCategoryId: 'last' };

describe('restoring the saved run record', () => {
  it.each([
    {
      name: 'running Pomodoro: seconds left from the deadline',
      saved: {
        mode: 'pomodoro',
        phase: 'short_break',
        isRunning: true,
        secondsLeft: 999,
        endsAt: NOW + 90_500,
        phaseStartAt: NOW - 1000,
      },
      running: true,
      expected: {
        phase: 'short_break',
        secondsLeft: 91,
        isRunning: true,
        endsAt: NOW + 90_500,
        phaseStartAt: NOW - 1000,
      },
    },
    {
      name: 'Pomodoro marked running without a deadline: paused with its saved seconds',
      saved: { mode: 'pomodoro', isRunning: true, secondsLeft: 700, endsAt: null, phaseStartAt: NOW - 1000 },
      running: false,
      expected: { secondsLeft: 700, isRunning: false, endsAt: null, phaseStartAt: null },
    },
    {
      name: 'running count-up: counts the closed time',
      saved: {
        mode: 'free',
        isRunning: true,
        phaseStartAt: NOW - 61_900,
        accumulatedSeconds: 40,
        secondsElapsed: 5,
      },
      running: true,
      expected: { mode: 'free', secondsElapsed: 101, accumulatedSeconds: 40, freeCountdownTarget: null },
    },
    {
      name: 'running countdown: elapsed from its deadline',
      saved: {
        mode: 'stopwatch',
        freeCountdownTarget: 300,
        isRunning: true,
        endsAt: NOW + 100_000,
        phaseStartAt: NOW - 5_000,
        accumulatedSeconds: 195,
      },
      running: true,
      expected: { freeCountdownTarget: 300, secondsElapsed: 200, accumulatedSeconds: 195 },
    },
    {
      name: 'paused count mode: accumulated from the saved elapsed value',
      saved: {
        mode: 'stopwatch',
        freeCountdownTarget: 300,
        isRunning: false,
        secondsElapsed: 42,
        accumulatedSeconds: 7,
      },
      running: false,
      expected: { secondsElapsed: 42, accumulatedSeconds: 42, isRunning: false },
    },
    {
      name: 'target only in "stopwatch"; completions only in "pomodoro"',
      saved: {
        mode: 'free',
        freeCountdownTarget: 300,
        pomodoroCycleCompletion: { completed: 4, total: 4, focusMinutes: 200 },
        sessionCompletion: { origin: 'stopwatch', seconds: 60, taskTitle: null, categoryId: null },
        pomodoroQueue: [{ phase: 'work', minutes: 20 }],
        pendingPhaseTransition: { completedPhase: 'work', nextPhase: 'short_break' },
      },
      running: false,
      expected: {
        freeCountdownTarget: null,
        pomodoroCycleCompletion: null,
        sessionCompletion: null,
        pomodoroQueue: [{ phase: 'work', minutes: 20 }],
        pendingPhaseTransition: { completedPhase: 'work', nextPhase: 'short_break' },
      },
    },
    {
      name: 'finished countdown: its completion is still shown',
      saved: {
        mode: 'stopwatch',
        isRunning: false,
        sessionCompletion: { origin: 'stopwatch', seconds: 1500, taskTitle: 'Essay', categoryId: 'c1' },
      },
      running: false,
      expected: {
        mode: 'stopwatch',
        sessionCompletion: { origin: 'stopwatch', seconds: 1500, taskTitle: 'Essay', categoryId: 'c1' },
      },
    },
    {
      name: 'paused Pomodoro: keeps the part of a second it had run',
      saved: { mode: 'pomodoro', isRunning: false, secondsLeft: 3000, subSecondMs: 300, cycleFocusMinutes: 75.5 },
      running: false,
      expected: { secondsLeft: 3000, subSecondMs: 300, cycleFocusMinutes: 75.5 },
    },
    {
      name: 'a record written before the sub-second part, or with a wrong one, restores none',
      saved: { mode: 'free', isRunning: false, secondsElapsed: 19, subSecondMs: 1000 },
      running: false,
      expected: { secondsElapsed: 19, subSecondMs: 0, cycleFocusMinutes: 0 },
    },
    {
      name: 'unknown values fall back: mode, phase, seconds, category from the last saved one',
      saved: { mode: 'tea', phase: 'nap', secondsLeft: 'x', workSessionsCompleted: -3, categoryId: '' },
      running: false,
      expected: {
        mode: 'pomodoro',
        phase: 'work',
        secondsLeft: 3000,
        workSessionsCompleted: 0,
        categoryId: 'last',
      },
    },
  ])('$name', ({ saved, running, expected }) => {
    const restored = restoreRunRecord(saved, context);
    expect(restored.wasRunning).toBe(running);
    expect(restored.state).toMatchObject(expected);
    expect(restored.state).not.toHaveProperty('activeCycle');
    expect(restored.state).not.toHaveProperty('queueCompletion');
  });

  it.each([null, 'nonsense', '[]', '3'])('%s is a fresh start', (text) => {
    expect(parseRunRecord(text)).toBeNull();
  });

  it('writes live values while running and round-trips', () => {
    const state = {
      ...initialEngineState(),
      isRunning: true,
      secondsLeft: 3000,
      phaseStartAt: NOW - 60_000,
      endsAt: NOW + 2_940_000,
      pomodoroCycleActive: true,
      categoryId: 'c1',
    };
    const record = buildRunRecord(state, NOW);
    expect(record).toMatchObject({
      secondsLeft: 2940,
      isRunning: true,
      schemaVersion: 3,
      savedAt: NOW,
      accumulatedSeconds: 0,
    });
    const back = restoreRunRecord(JSON.parse(JSON.stringify(record)), { ...context, now: NOW + 1_000 });
    expect(back.state).toMatchObject({
      secondsLeft: 2939,
      subSecondMs: 0,
      categoryId: 'c1',
      pomodoroCycleActive: true,
    });
  });

  it('writes no deadline or start for a stopped clock', () => {
    const record = buildRunRecord({ ...initialEngineState(), endsAt: NOW, phaseStartAt: NOW }, NOW);
    expect(record).toMatchObject({ endsAt: null, phaseStartAt: null, isRunning: false });
  });
});
