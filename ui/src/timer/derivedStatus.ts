import type { PomodoroSessionView, SessionProgress } from '../contexts/timer/timerTypes';
import type { EngineShape } from './engineState';
import { hasTimerSession, pomodoroSessionView, sessionProgress } from './sessionView';

export interface DerivedStatus {
  sessionProgress: SessionProgress;
  pomodoroSession: Omit<PomodoroSessionView, 'secondsLeft'>;
  hasTimerSession: boolean;
}

/** The read-only values derived from the engine's shape (none of them moves with the clock). */
export function deriveStatus(shape: EngineShape): DerivedStatus {
  const progress = sessionProgress({
    pomodoroQueue: shape.pomodoroQueue,
    pomodoroQueueIndex: shape.pomodoroQueueIndex,
    phase: shape.phase,
    workSessionsCompleted: shape.workSessionsCompleted,
    longBreakInterval: shape.settings.longBreakInterval,
  });
  const pomodoroSession = pomodoroSessionView({ ...shape, progress });
  return {
    sessionProgress: progress,
    pomodoroSession,
    hasTimerSession: hasTimerSession({
      activeCycle: shape.activeCycle,
      mode: shape.mode,
      isRunning: shape.isRunning,
      hasElapsed: shape.hasElapsed,
      freeCountdownTarget: shape.freeCountdownTarget,
      pomodoroVisible: pomodoroSession.isVisible,
    }),
  };
}
