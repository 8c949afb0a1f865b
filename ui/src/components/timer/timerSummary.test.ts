import { describe, expect, it } from 'vitest';
import type { ActiveStudyCycle } from '../../contexts/timer/timerTypes';
import { fakeTimer, type FakeTimerOverrides } from './testing/fakeTimer';
import { summarizeTimer, timerSessionExists } from './timerSummary';

const EN: Record<string, string> = {
  'timer.phaseFocus': 'Focus',
  'timer.phaseShortBreak': 'Short break',
  'timer.phaseLongBreak': 'Long break',
  'timer.pomodoro': 'Pomodoro',
  'timer.timerMode': 'Timer',
  'timer.freeMode': 'Free',
  'timer.paused': 'Paused',
  'timer.focusComplete': 'Focus complete',
  'timer.breakComplete': 'Break complete',
};
const t = (key: string) => EN[key] ?? key;

function cycle(overrides: Partial<ActiveStudyCycle> = {}): ActiveStudyCycle {
  const noop = () => {};
  return {
    cycleId: 'cy1',
    name: 'Finals',
    items: [
      { label: 'Maths', type: 'subject', duration_minutes: 40 },
      { label: 'Rest', type: 'short_break', duration_minutes: 5 },
      { label: 'Physics', type: 'subject', duration_minutes: 40 },
    ],
    index: 1,
    secondsLeft: 200,
    isRunning: true,
    start: noop,
    pause: noop,
    skip: noop,
    exit: noop,
    ...overrides,
  };
}

describe('whether a timer session exists (the strip is shown)', () => {
  it.each<[string, FakeTimerOverrides, boolean]>([
    ['a stopwatch paused at 00:00 with nothing elapsed', { mode: 'stopwatch' }, false],
    ['a stopwatch with one elapsed second', { mode: 'stopwatch', secondsElapsed: 1 }, true],
    ['a stopwatch with a countdown target not yet started', { mode: 'stopwatch', freeCountdownTarget: 1500 }, true],
    ['free mode just started', { mode: 'free', isRunning: true }, true],
    ['an idle pomodoro', { mode: 'pomodoro' }, false],
    ['a visible pomodoro session', { pomodoroSession: { isVisible: true } }, true],
    ['an open study-cycle step', { activeCycle: cycle({ isRunning: false }) }, true],
  ])('%s: %s', (_name, overrides, expected) => {
    expect(timerSessionExists(fakeTimer(overrides))).toBe(expected);
  });
});

describe('the summary shown by the strip', () => {
  it.each<[string, FakeTimerOverrides, string | null, { status: string; stage: string | null; title: string }]>([
    [
      'running focus with a task',
      { isRunning: true, activeTaskTitle: 'Essay', pomodoroSession: { status: 'focus_running', isVisible: true, currentSession: 2, totalSessions: 4 } },
      'Guitar',
      { status: 'Focus', stage: '2/4', title: 'Essay' },
    ],
    [
      'a running short break falls back to the category',
      { isRunning: true, phase: 'short_break', pomodoroSession: { status: 'break_running', isVisible: true, totalSessions: 1 } },
      'Guitar',
      { status: 'Short break', stage: null, title: 'Guitar' },
    ],
    [
      'focus just ended',
      { phase: 'short_break', pomodoroSession: { status: 'focus_complete', isVisible: true } },
      null,
      { status: 'Focus complete', stage: '1/4', title: 'Short break' },
    ],
    ['a paused count-up', { mode: 'free', secondsElapsed: 30 }, null, { status: 'Paused', stage: null, title: 'Free' }],
    ['a running countdown', { mode: 'stopwatch', isRunning: true, freeCountdownTarget: 60 }, null, { status: 'Timer', stage: null, title: 'Timer' }],
    ['the study-cycle step wins', { activeCycle: cycle(), isRunning: false }, 'Guitar', { status: 'Rest', stage: '2/3', title: 'Rest' }],
  ])('%s', (_name, overrides, categoryName, expected) => {
    const summary = summarizeTimer(fakeTimer(overrides), categoryName, t);
    expect({ status: summary.status, stage: summary.stage, title: summary.title }).toEqual(expected);
  });

  it('takes the clock and break flag from the open step', () => {
    const summary = summarizeTimer(fakeTimer({ secondsLeft: 999, activeCycle: cycle() }), null, t);
    expect(summary).toMatchObject({ shownSeconds: 200, isBreak: true, running: true, context: 'Finals' });
  });
});
