import { vi } from 'vitest';
import type { PomodoroSessionView, TimerContextValue } from '../../../contexts/timer/timerTypes';
import { initialEngineState } from '../../../timer/engineState';
import { DEFAULT_SETTINGS } from '../../../timer/timerSettings';
import { timerSessionExists } from '../timerSummary';

const IDLE_SESSION: PomodoroSessionView = {
  status: 'idle',
  phase: 'work',
  isRunning: false,
  isBreak: false,
  isVisible: false,
  primaryAction: null,
  secondsLeft: 3000,
  currentSession: 1,
  completedSessions: 0,
  totalSessions: 4,
  categoryId: null,
  taskId: null,
  taskTitle: null,
  pendingTransition: null,
};

export type FakeTimerOverrides = Partial<Omit<TimerContextValue, 'pomodoroSession'>> & {
  pomodoroSession?: Partial<PomodoroSessionView>;
};

/** A timer service at rest in "pomodoro" (50/10/25/4), with spy operations; fields can be overridden. */
export function fakeTimer(overrides: FakeTimerOverrides = {}): TimerContextValue {
  const { pomodoroSession, ...rest } = overrides;
  const settings = rest.settings ?? DEFAULT_SETTINGS;
  // The engine's own resting state, less its internal timing fields.
  const { phaseStartAt, endsAt, accumulatedSeconds, subSecondMs, cycleFocusMinutes, completionKey, ...state } =
    initialEngineState(settings);
  const base: TimerContextValue = {
    ...state,
    stopwatchDisplaySeconds: 0,
    phaseUsed: false,
    sessionProgress: { completed: 0, total: 4 },
    pomodoroSession: { ...IDLE_SESSION, ...pomodoroSession },
    hasTimerSession: false,
    start: vi.fn(),
    pause: vi.fn(),
    reset: vi.fn(),
    skipPhase: vi.fn(),
    finishEarly: vi.fn(),
    stopAndSaveStopwatch: vi.fn(async () => ({ elapsedSeconds: 0, durationMinutes: 0, persisted: true, error: null })),
    exitSession: vi.fn(),
    switchMode: vi.fn(),
    startFreeCountdown: vi.fn(),
    loadPomodoroQueue: vi.fn(),
    runPomodoroPrimaryAction: vi.fn(),
    dismissQueueCompletion: vi.fn(),
    dismissSessionCompletion: vi.fn(),
    dismissPomodoroCycleCompletion: vi.fn(),
    setSettings: vi.fn(),
    setCategoryId: vi.fn(),
    setAutoStartBreak: vi.fn(),
    setAutoStartPomodoro: vi.fn(),
    setEnableDesktopNotifications: vi.fn(),
    setActiveCycle: vi.fn(),
    setActiveCycleSeconds: vi.fn(),
    toggleManualZen: vi.fn(),
    phaseDurationSeconds: (phase) => {
      if (phase === 'short_break') return settings.shortBreakMinutes * 60;
      if (phase === 'long_break') return settings.longBreakMinutes * 60;
      return settings.workMinutes * 60;
    },
  };
  const merged = { ...base, ...rest };
  if (!('phaseUsed' in rest)) {
    merged.phaseUsed = merged.secondsLeft < merged.phaseDurationSeconds(merged.phase);
  }
  if ('hasTimerSession' in rest) return merged;
  return { ...merged, hasTimerSession: timerSessionExists(merged) };
}
