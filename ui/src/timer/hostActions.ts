import type { ActiveStudyCycle } from '../contexts/timer/timerTypes';
import { openCycleStep } from './sessionView';

// What the engine does with the desktop host's actions (tray items, the global "toggle-timer"
// shortcut, the mini timer's buttons). An open study cycle is controlled instead of the timer.

export type HostAction =
  | 'cycle-pause'
  | 'cycle-start'
  | 'cycle-skip'
  | 'timer-pause'
  | 'timer-start'
  | 'timer-skip'
  | 'show-main-window'
  | 'none';

export interface HostActionSnapshot {
  /** A study-cycle step is open; `cycleRunning` is its player's clock. */
  cycleOpen: boolean;
  cycleRunning: boolean;
  timerRunning: boolean;
  hasTimerSession: boolean;
}

export function trayCommandAction(command: unknown, state: HostActionSnapshot): HostAction {
  switch (command) {
    case 'pause':
      if (state.cycleOpen && state.cycleRunning) return 'cycle-pause';
      return state.timerRunning ? 'timer-pause' : 'none';
    case 'resume':
      // With a cycle open, resume only ever concerns the cycle, never a hidden Pomodoro behind it.
      if (state.cycleOpen) return state.cycleRunning ? 'none' : 'cycle-start';
      return state.hasTimerSession && !state.timerRunning ? 'timer-start' : 'none';
    case 'skip':
      return state.cycleOpen ? 'cycle-skip' : 'timer-skip';
    default:
      return 'none';
  }
}

export function globalShortcutAction(shortcut: unknown, state: HostActionSnapshot): HostAction {
  if (shortcut !== 'toggle-timer') return 'none';
  if (state.cycleOpen) return state.cycleRunning ? 'cycle-pause' : 'cycle-start';
  if (state.timerRunning) return 'timer-pause';
  if (state.hasTimerSession) return 'timer-start';
  return 'show-main-window';
}

/** The window event on which every running clock re-checks its deadline. */
export const DESKTOP_RECONCILE_EVENT = 'veltumo:desktop-reconcile';

/** Raised when the host reports that the application resumed (the machine woke up). */
export function raiseDesktopReconcile(target: EventTarget = window): void {
  target.dispatchEvent(new Event(DESKTOP_RECONCILE_EVENT));
}

/** The engine values a host action is decided on, read when the action arrives. */
export function hostActionSnapshot(timer: {
  activeCycle: ActiveStudyCycle | null;
  isRunning: boolean;
  hasTimerSession: boolean;
}): HostActionSnapshot {
  const cycle = openCycleStep(timer.activeCycle) ? timer.activeCycle : null;
  return {
    cycleOpen: cycle !== null,
    cycleRunning: cycle?.isRunning ?? false,
    timerRunning: timer.isRunning,
    hasTimerSession: timer.hasTimerSession,
  };
}

export interface HostActionTargets {
  cycle: ActiveStudyCycle | null;
  timer: { start: () => void; pause: () => void; skipPhase: () => void };
  /** Sends the host command "show_main_window". */
  showMainWindow: () => void;
}

export function performHostAction(action: HostAction, targets: HostActionTargets): void {
  switch (action) {
    case 'cycle-pause':
      return targets.cycle?.pause();
    case 'cycle-start':
      return targets.cycle?.start();
    case 'cycle-skip':
      return targets.cycle?.skip();
    case 'timer-pause':
      return targets.timer.pause();
    case 'timer-start':
      return targets.timer.start();
    case 'timer-skip':
      return targets.timer.skipPhase();
    case 'show-main-window':
      return targets.showMainWindow();
    case 'none':
      return undefined;
  }
}
