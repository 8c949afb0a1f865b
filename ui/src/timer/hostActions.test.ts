import { describe, expect, it, vi } from 'vitest';
import {
  DESKTOP_RECONCILE_EVENT,
  globalShortcutAction,
  hostActionSnapshot,
  performHostAction,
  raiseDesktopReconcile,
  trayCommandAction,
} from './hostActions';

const idle = { cycleOpen: false, cycleRunning: false, timerRunning: false, hasTimerSession: false };
const paused = { ...idle, hasTimerSession: true };
const running = { ...idle, hasTimerSession: true, timerRunning: true };
const cycleRunning = { ...idle, cycleOpen: true, cycleRunning: true, hasTimerSession: true };
const cyclePaused = { ...idle, cycleOpen: true, hasTimerSession: true, timerRunning: true };

describe('host actions', () => {
  it.each([
    ['pause', running, 'timer-pause'],
    ['pause', paused, 'none'],
    ['pause', cycleRunning, 'cycle-pause'],
    ['pause', cyclePaused, 'timer-pause'],
    ['resume', paused, 'timer-start'],
    ['resume', running, 'none'],
    ['resume', idle, 'none'],
    ['resume', cyclePaused, 'cycle-start'],
    ['resume', cycleRunning, 'none'],
    ['skip', running, 'timer-skip'],
    ['skip', cycleRunning, 'cycle-skip'],
    ['explode', running, 'none'],
  ])('tray %s → %s', (command, state, action) => {
    expect(trayCommandAction(command, state)).toBe(action);
  });

  it.each([
    [cycleRunning, 'cycle-pause'],
    [cyclePaused, 'cycle-start'],
    [running, 'timer-pause'],
    [paused, 'timer-start'],
    [idle, 'show-main-window'],
  ])('toggle-timer with %o → %s', (state, action) => {
    expect(globalShortcutAction('toggle-timer', state)).toBe(action);
  });

  it('ignores other shortcuts and raises the reconcile event on resume', () => {
    expect(globalShortcutAction('open-veltumo', running)).toBe('none');
    const heard = vi.fn();
    window.addEventListener(DESKTOP_RECONCILE_EVENT, heard);
    raiseDesktopReconcile();
    window.removeEventListener(DESKTOP_RECONCILE_EVENT, heard);
    expect(heard).toHaveBeenCalledTimes(1);
  });
});

describe('carrying out host actions', () => {
  function targets(cycleRunning: boolean) {
    const cycle = {
      cycleId: 'c',
      name: 'n',
      items: [{ duration_minutes: 5 }],
      index: 0,
      secondsLeft: 300,
      isRunning: cycleRunning,
      start: vi.fn(),
      pause: vi.fn(),
      skip: vi.fn(),
      exit: vi.fn(),
    };
    return {
      cycle,
      timer: { start: vi.fn(), pause: vi.fn(), skipPhase: vi.fn() },
      showMainWindow: vi.fn(),
    };
  }

  it('a tray skip with a cycle open skips the cycle step, not the Pomodoro phase', () => {
    const t = targets(true);
    const state = hostActionSnapshot({ activeCycle: t.cycle, isRunning: true, hasTimerSession: true });
    performHostAction(trayCommandAction('skip', state), t);
    expect(t.cycle.skip).toHaveBeenCalledTimes(1);
    expect(t.timer.skipPhase).not.toHaveBeenCalled();
  });

  it('a cycle without an open step does not count as open', () => {
    const t = targets(true);
    const state = hostActionSnapshot({ activeCycle: { ...t.cycle, index: 4 }, isRunning: true, hasTimerSession: true });
    expect(state.cycleOpen).toBe(false);
    performHostAction(globalShortcutAction('toggle-timer', state), t);
    expect(t.timer.pause).toHaveBeenCalledTimes(1);
  });

  it('toggle-timer with no session shows the main window', () => {
    const t = targets(false);
    const state = hostActionSnapshot({ activeCycle: null, isRunning: false, hasTimerSession: false });
    performHostAction(globalShortcutAction('toggle-timer', state), t);
    expect(t.showMainWindow).toHaveBeenCalledTimes(1);
  });
});
