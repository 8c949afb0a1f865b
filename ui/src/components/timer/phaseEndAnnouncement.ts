import type { PomodoroPhase, PomodoroStatus } from '../../contexts/timer/timerTypes';

export interface AnnouncementState {
  status: PomodoroStatus;
  phase: PomodoroPhase;
  isRunning: boolean;
  cycleComplete: boolean;
  sessionComplete: boolean;
}

const RUNNING_OR_PAUSED = new Set<PomodoroStatus>(['focus_running', 'focus_paused', 'break_running', 'break_paused']);

/**
 * The text key to announce when a phase has just ended, else null. An automatic start of the next
 * phase skips the "complete" statuses, so a running phase change out of a running phase counts too.
 */
export function phaseEndAnnouncement(previous: AnnouncementState, next: AnnouncementState): string | null {
  if (next.cycleComplete && !previous.cycleComplete) return 'timer.cycleComplete';
  if (next.sessionComplete && !previous.sessionComplete) return 'timer.sessionComplete';
  if (next.status === 'focus_complete' && previous.status !== 'focus_complete') return 'timer.focusComplete';
  if (next.status === 'break_complete' && previous.status !== 'break_complete') return 'timer.breakComplete';
  if (next.isRunning && next.phase !== previous.phase && RUNNING_OR_PAUSED.has(previous.status)) {
    return previous.phase === 'work' ? 'timer.focusComplete' : 'timer.breakComplete';
  }
  return null;
}
