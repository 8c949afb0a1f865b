import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { useShellTimerState } from '../../contexts/shellServices';
import { PictureInPictureContext, IDLE_PICTURE_IN_PICTURE } from '../../contexts/pip/pictureInPictureContext';
import type { TimerContextValue } from '../../contexts/timer/timerTypes';
import { globalMiniTimerPlacement } from '../layout/globalMiniTimerPlacement';
import { fakeTimer, type FakeTimerOverrides } from './testing/fakeTimer';
import { category, here, renderTimerUi } from './testing/renderTimerUi';
import { TimerShellBridge } from './TimerShellBridge';

const timer: { current: TimerContextValue } = { current: fakeTimer() };
vi.mock('../../contexts/timer/useTimer', async () => (await import('./testing/fakeTimerHooks')).fakeTimerHooks(() => timer.current));

/** What the layout shell does with the bridge's values on a page other than the timer. */
function ShellSidebar() {
  const shell = useShellTimerState();
  const placement = globalMiniTimerPlacement('/reports', shell.active, shell.pictureInPictureOpen);
  return <aside>{placement.sidebar && shell.renderStrip?.('sidebar')}</aside>;
}

function show(overrides: FakeTimerOverrides, pipOpen = false) {
  timer.current = fakeTimer({ categoryId: 'c1', ...overrides });
  return renderTimerUi(
    <PictureInPictureContext.Provider value={{ ...IDLE_PICTURE_IN_PICTURE, isActive: pipOpen, pictureInPictureOpen: pipOpen }}>
      <TimerShellBridge>
        <ShellSidebar />
      </TimerShellBridge>
    </PictureInPictureContext.Provider>,
    [category('c1', 'Guitar')],
  );
}

describe('the persistent strip', () => {
  it('is hidden for a stopwatch paused at 00:00 with nothing elapsed', () => {
    show({ mode: 'stopwatch' });
    expect(screen.queryByTestId('global-mini-timer')).not.toBeInTheDocument();
  });

  it('shows after one elapsed second, labelled title — status — clock — Timer, and opens the timer page', async () => {
    show({ mode: 'stopwatch', secondsElapsed: 1, stopwatchDisplaySeconds: 1 });
    const open = screen.getByRole('button', { name: 'Guitar — Paused — 00:01 — Timer' });
    expect(screen.getByTestId('global-mini-timer')).toHaveAttribute('data-placement', 'sidebar');
    expect(screen.getByRole('button', { name: 'Toggle Floating Mini-Timer (Alt + P)' })).toHaveAttribute('aria-pressed', 'false');
    await userEvent.setup().click(open);
    expect(here.path).toBe('/timer');
  });

  it('gives way to an open floating window', () => {
    show({ mode: 'free', isRunning: true, secondsElapsed: 5 }, true);
    expect(screen.queryByTestId('global-mini-timer')).not.toBeInTheDocument();
  });

  it('announces a phase end once in a polite region', () => {
    const view = show({ isRunning: true, pomodoroSession: { status: 'focus_running', isVisible: true } });
    const region = screen.getByTestId('phase-announcer');
    expect(region).toHaveAttribute('aria-live', 'polite');
    expect(region).toBeEmptyDOMElement();
    timer.current = { ...timer.current, isRunning: false, phase: 'short_break', pomodoroSession: { ...timer.current.pomodoroSession, status: 'focus_complete' } };
    view.refresh();
    expect(region).toHaveTextContent('Focus complete');
  });
});
