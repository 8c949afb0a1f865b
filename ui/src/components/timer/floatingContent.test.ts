import { describe, expect, it } from 'vitest';
import type { ActiveStudyCycle } from '../../contexts/timer/timerTypes';
import { floatingContent, type FloatingInput } from './floatingContent';

const t = (key: string) =>
  ({
    'timer.session': 'Session',
    'cycles.upNext': 'Up next',
    'timer.phaseFocus': 'Focus',
    'timer.phaseShortBreak': 'Short break',
    'timer.phaseLongBreak': 'Long break',
    'timer.studyCycle': 'Study cycle',
  })[key] ?? key;

function input(overrides: Partial<FloatingInput> = {}): FloatingInput {
  return {
    mode: 'pomodoro',
    phase: 'work',
    isRunning: false,
    countInProgress: false,
    activeCycle: null,
    pomodoroSession: { status: 'idle', primaryAction: null, currentSession: 1, totalSessions: 4, pendingTransition: null },
    pomodoroCycleCompletion: null,
    queueCompletion: null,
    fallbackContext: 'Guitar',
    ...overrides,
  };
}

const session = (status: FloatingInput['pomodoroSession']['status'], extra: Partial<FloatingInput['pomodoroSession']> = {}) => ({
  ...input().pomodoroSession,
  status,
  ...extra,
});

const stepCycle = (index: number, isRunning: boolean): ActiveStudyCycle => ({
  cycleId: 'c',
  name: '',
  items: Array.from({ length: 12 }, (_, i) => ({ label: `S${i}`, type: 'subject', duration_minutes: 25 })),
  index,
  secondsLeft: 60,
  isRunning,
  start: () => {},
  pause: () => {},
  skip: () => {},
  exit: () => {},
});

describe('floating mini timer content', () => {
  it('puts a finished Pomodoro cycle first, then a finished planned activity', () => {
    const cycleDone = { completed: 4, total: 4, focusMinutes: 200 };
    const planned = { taskId: 't', taskTitle: 'Essay', minutes: 70, categoryId: null, completionReason: 'elapsed' as const };
    expect(floatingContent(input({ pomodoroCycleCompletion: cycleDone, queueCompletion: planned }), t).kind).toBe('cycleComplete');
    expect(floatingContent(input({ queueCompletion: planned, activeCycle: stepCycle(0, true) }), t).kind).toBe('plannedComplete');
  });

  it.each<[string, Partial<FloatingInput>, { left: string | null; main: string; context: string; stage: string | null }]>([
    [
      'after a work phase ends without auto start: Skip break, Start break, next phase in the context',
      {
        phase: 'short_break',
        pomodoroSession: session('focus_complete', { primaryAction: 'start_break', currentSession: 1, pendingTransition: { completedPhase: 'work', nextPhase: 'short_break' } }),
      },
      { left: 'timer.skipBreak', main: 'timer.startBreak', context: 'Short break · Session 1/4', stage: '1/4' },
    ],
    [
      'a running break: Skip break, Pause, up next',
      { phase: 'long_break', isRunning: true, pomodoroSession: session('break_running', { primaryAction: 'pause', currentSession: 4 }) },
      { left: 'timer.skipBreak', main: 'timer.pause', context: 'Up next · Session 4/4', stage: '4/4' },
    ],
    [
      'a paused focus phase: Complete, Continue, the fallback context',
      { pomodoroSession: session('focus_paused', { primaryAction: 'resume', totalSessions: 1 }) },
      { left: 'timer.complete', main: 'timer.continue', context: 'Guitar', stage: null },
    ],
    [
      'a ready focus phase has no left button',
      { pomodoroSession: session('focus_ready', { primaryAction: 'start' }) },
      { left: null, main: 'timer.continue', context: 'Guitar', stage: '1/4' },
    ],
    [
      'a count mode in progress: Complete and Pause',
      { mode: 'stopwatch', isRunning: true, countInProgress: true },
      { left: 'timer.complete', main: 'timer.pause', context: 'Guitar', stage: null },
    ],
    [
      'an open study-cycle step: Complete step, two-digit stage, the cycle name or "Study cycle"',
      { activeCycle: stepCycle(2, false), pomodoroSession: session('focus_running') },
      { left: 'cycles.completeStep', main: 'timer.continue', context: 'Study cycle', stage: '03/12' },
    ],
  ])('%s', (_name, overrides, expected) => {
    const content = floatingContent(input(overrides), t);
    if (content.kind !== 'live') throw new Error(`unexpected ${content.kind}`);
    expect({
      left: content.left?.labelKey ?? null,
      main: content.main.labelKey,
      context: content.context,
      stage: content.stage,
    }).toEqual(expected);
  });
});
