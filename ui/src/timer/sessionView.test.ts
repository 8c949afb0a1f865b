import { describe, expect, it } from 'vitest';
import {
  hasTimerSession,
  pomodoroSessionView,
  sessionProgress,
  stopwatchDisplaySeconds,
} from './sessionView';

const base = {
  mode: 'pomodoro' as const,
  phase: 'work' as const,
  isRunning: false,
  categoryId: null,
  activeTaskId: null,
  activeTaskTitle: null,
  pendingPhaseTransition: null,
  pomodoroCycleCompletion: null,
  pomodoroCycleActive: false,
  phaseUsed: false,
  progress: { completed: 1, total: 4 },
};

const afterWork = { completedPhase: 'work' as const, nextPhase: 'short_break' as const };
const afterBreak = { completedPhase: 'long_break' as const, nextPhase: 'work' as const };

describe('Pomodoro session view', () => {
  it.each([
    [{}, 'idle', null, false],
    [{ mode: 'free' as const, pomodoroCycleActive: true }, 'idle', null, false],
    [{ pomodoroCycleCompletion: { completed: 4, total: 4, focusMinutes: 200 } }, 'cycle_complete', null, false],
    [{ pendingPhaseTransition: afterWork }, 'focus_complete', 'start_break', true],
    [{ pendingPhaseTransition: afterBreak }, 'break_complete', 'start_focus', true],
    [{ pomodoroCycleActive: true, isRunning: true }, 'focus_running', 'pause', true],
    [{ phaseUsed: true }, 'focus_paused', 'resume', true],
    [{ pomodoroCycleActive: true }, 'focus_ready', 'start', true],
    [{ phase: 'short_break' as const, pomodoroCycleActive: true }, 'break_ready', 'start', true],
    [{ phase: 'long_break' as const, phaseUsed: true, isRunning: true }, 'break_running', 'pause', true],
  ])('%o → %s', (patch, status, action, visible) => {
    const view = pomodoroSessionView({ ...base, ...patch });
    expect(view).toMatchObject({ status, primaryAction: action, isVisible: visible });
  });

  it('counts sessions: current is completed + 1 in work, completed in a break, total at cycle end', () => {
    expect(pomodoroSessionView({ ...base, pomodoroCycleActive: true }).currentSession).toBe(2);
    expect(pomodoroSessionView({ ...base, phase: 'short_break' }).currentSession).toBe(1);
    const completion = { completed: 4, total: 4, focusMinutes: 1 };
    expect(pomodoroSessionView({ ...base, pomodoroCycleCompletion: completion }).currentSession).toBe(4);
    expect(pomodoroSessionView({ ...base, progress: { completed: 0, total: 0 } })).toMatchObject({
      totalSessions: 1,
      currentSession: 1,
    });
  });

  it('progress comes from the queue, else from the long-break interval', () => {
    const queue = [
      { phase: 'work' as const, minutes: 50 },
      { phase: 'short_break' as const, minutes: 10 },
      { phase: 'work' as const, minutes: 20 },
    ];
    const input = {
      pomodoroQueue: queue,
      pomodoroQueueIndex: 2,
      phase: 'work' as const,
      workSessionsCompleted: 9,
      longBreakInterval: 4,
    };
    expect(sessionProgress(input)).toEqual({ completed: 1, total: 2 });
    expect(sessionProgress({ ...input, pomodoroQueue: null })).toEqual({ completed: 1, total: 4 });
    const longBreak = { ...input, pomodoroQueue: null, phase: 'long_break' as const, workSessionsCompleted: 4 };
    expect(sessionProgress(longBreak)).toEqual({ completed: 4, total: 4 });
  });

  it('a countdown shows what is left, never below 0; a count-up shows the elapsed time', () => {
    expect(stopwatchDisplaySeconds({ mode: 'stopwatch', freeCountdownTarget: 60, secondsElapsed: 15 })).toBe(45);
    expect(stopwatchDisplaySeconds({ mode: 'stopwatch', freeCountdownTarget: 60, secondsElapsed: 75 })).toBe(0);
    expect(stopwatchDisplaySeconds({ mode: 'free', freeCountdownTarget: null, secondsElapsed: 15 })).toBe(15);
  });

  it('a timer session exists for an open cycle step, a used count mode or a visible Pomodoro', () => {
    const none = {
      activeCycle: null,
      mode: 'stopwatch' as const,
      isRunning: false,
      hasElapsed: false,
      freeCountdownTarget: null,
      pomodoroVisible: true,
    };
    expect(hasTimerSession(none)).toBe(false);
    expect(hasTimerSession({ ...none, freeCountdownTarget: 60 })).toBe(true);
    expect(hasTimerSession({ ...none, hasElapsed: true })).toBe(true);
    expect(hasTimerSession({ ...none, mode: 'pomodoro' })).toBe(true);
    expect(hasTimerSession({ ...none, mode: 'pomodoro', pomodoroVisible: false, isRunning: true })).toBe(false);
  });
});
