import { act, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { StopAndSaveResult, TimerContextValue } from '../../contexts/timer/timerTypes';
import TimerPage from '../../pages/TimerPage';
import { LayoutContext } from '../layout/LayoutContext';
import { PlannedActivityCompletionContext } from './plannedActivityCompletion';
import { pickCompletionScreen, type ScreenCompletion } from './timerPageState';
import { fakeTimer, type FakeTimerOverrides } from './testing/fakeTimer';
import { category, renderTimerUi } from './testing/renderTimerUi';

const timer: { current: TimerContextValue } = { current: fakeTimer() };
vi.mock('../../contexts/timer/useTimer', async () => (await import('./testing/fakeTimerHooks')).fakeTimerHooks(() => timer.current));

const CATEGORIES = [category('c1', 'Guitar')];
const CYCLE_DONE = { completed: 4, total: 4, focusMinutes: 200 };
const COUNTDOWN_DONE = { origin: 'stopwatch' as const, seconds: 25 * 60, taskTitle: null, categoryId: 'c1' };
const QUEUE_DONE = { taskId: 't1', taskTitle: 'Essay', minutes: 70, categoryId: 'c1', completionReason: 'elapsed' as const };

function show(overrides: FakeTimerOverrides = {}, ui = <TimerPage />) {
  timer.current = fakeTimer({ categoryId: 'c1', ...overrides });
  return renderTimerUi(ui, CATEGORIES);
}

beforeEach(() => {
  timer.current = fakeTimer();
});

describe('completion precedence', () => {
  const screenDone: ScreenCompletion = { origin: 'free', seconds: 5, taskTitle: null, categoryId: null };
  it.each([
    ['cycle over everything', 'stopwatch', CYCLE_DONE, screenDone, COUNTDOWN_DONE, 'cycle'],
    ["the screen's own record over the engine's", 'free', null, screenDone, COUNTDOWN_DONE, 'session:free'],
    ["the engine's countdown record", 'stopwatch', null, null, COUNTDOWN_DONE, 'session:stopwatch'],
    ['a countdown record once a Pomodoro is loaded', 'pomodoro', null, screenDone, COUNTDOWN_DONE, 'none'],
    ['nothing', 'stopwatch', null, null, null, 'none'],
  ] as const)('%s', (_name, mode, cycle, own, engine, expected) => {
    const picked = pickCompletionScreen(mode, cycle, own, engine);
    const kind = picked === null ? 'none' : picked.kind === 'cycle' ? 'cycle' : `session:${picked.completion.origin}`;
    expect(kind).toBe(expected);
  });

  it('shows the cycle screen over a finished countdown, and New session dismisses it', async () => {
    show({ pomodoroCycleCompletion: CYCLE_DONE, sessionCompletion: COUNTDOWN_DONE });
    expect(screen.getByText('Pomodoro cycle complete')).toBeInTheDocument();
    expect(screen.getByText('4 / 4 sessions')).toBeInTheDocument();
    expect(screen.queryByText('Session complete')).not.toBeInTheDocument();
    await userEvent.setup().click(screen.getByRole('button', { name: 'New session' }));
    expect(timer.current.dismissPomodoroCycleCompletion).toHaveBeenCalled();
  });

  it('the planned-focus dialog waits while the cycle-complete screen is up', () => {
    show({ pomodoroCycleCompletion: CYCLE_DONE, queueCompletion: QUEUE_DONE });
    expect(screen.getByText('Pomodoro cycle complete')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('a countdown that reached zero shows its full length and its category as context', () => {
    show({ mode: 'stopwatch', sessionCompletion: COUNTDOWN_DONE });
    expect(screen.getByText('Session complete')).toBeInTheDocument();
    expect(screen.getByText('25:00')).toBeInTheDocument();
    expect(screen.getByText('Context · Guitar')).toBeInTheDocument();
  });

  it('the planned-focus dialog sits over the session-complete screen and has no close button', () => {
    show({ mode: 'stopwatch', sessionCompletion: COUNTDOWN_DONE, queueCompletion: QUEUE_DONE });
    const dialog = screen.getByRole('dialog', { name: /PLANNED FOCUS COMPLETE/ });
    expect(within(dialog).getByText('70 min')).toBeInTheDocument();
    expect(within(dialog).getByText('Essay')).toBeInTheDocument();
    expect(within(dialog).getAllByRole('button').map((b) => b.textContent)).toEqual([
      'Complete activity',
      'Keep activity open',
    ]);
    expect(screen.getByText('Session complete')).toBeInTheDocument();
  });
});

describe('planned activity decision', () => {
  it('Complete activity marks the task and then dismisses; a failure keeps the dialog with a message', async () => {
    const setTaskCompleted = vi
      .fn()
      .mockResolvedValueOnce({ error: { message: 'offline' } })
      .mockResolvedValueOnce({ error: null });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    show(
      { queueCompletion: QUEUE_DONE },
      <PlannedActivityCompletionContext.Provider value={{ setTaskCompleted }}>
        <TimerPage />
      </PlannedActivityCompletionContext.Provider>,
    );
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Complete activity' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not mark the activity as complete.');
    expect(timer.current.dismissQueueCompletion).not.toHaveBeenCalled();

    await user.click(screen.getByRole('button', { name: 'Complete activity' }));
    expect(setTaskCompleted).toHaveBeenLastCalledWith('t1', true);
    expect(timer.current.dismissQueueCompletion).toHaveBeenCalledTimes(1);
  });
});

describe('session view', () => {
  it('Complete on a count-up shows the elapsed time the save reported', async () => {
    let report!: (result: StopAndSaveResult) => void;
    const saved = new Promise<StopAndSaveResult>((resolve) => (report = resolve));
    const { refresh } = show({ mode: 'free', isRunning: true, secondsElapsed: 94, stopwatchDisplaySeconds: 94 });
    timer.current.stopAndSaveStopwatch = vi.fn(() => saved);
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'More options' }));
    await user.click(screen.getByRole('button', { name: 'Complete' }));
    // The engine has stopped and cleared its count; the page keeps its own record.
    timer.current = { ...timer.current, isRunning: false, secondsElapsed: 0, stopwatchDisplaySeconds: 0 };
    refresh();
    expect(screen.getByText('Session complete')).toBeInTheDocument();
    expect(screen.getByText('01:34')).toBeInTheDocument();
    await act(async () => report({ elapsedSeconds: 95, durationMinutes: 95 / 60, persisted: true, error: null }));
    expect(screen.getByText('01:35')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Configure new session' }));
    expect(timer.current.dismissSessionCompletion).toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Start focus' })).toBeInTheDocument();
  });

  it.each([
    ['focus_running', { phase: 'work', isRunning: true, secondsLeft: 2000 }, ['Complete', 'Restart']],
    ['focus_paused', { phase: 'work', secondsLeft: 3000, phaseUsed: true }, ['Complete', 'Restart']],
    ['focus_complete', { phase: 'short_break', secondsLeft: 600 }, ['Skip break']],
    ['break_running', { phase: 'short_break', isRunning: true, secondsLeft: 300 }, ['Skip break', 'Restart']],
  ] as const)('in pomodoro %s offers the right extra options', async (status, state, expected) => {
    show({ ...state, pomodoroSession: { status, isVisible: true } });
    await userEvent.setup().click(screen.getByRole('button', { name: 'More options' }));
    const offered = ['Complete', 'Skip break', 'Restart'].filter((name) => screen.queryByRole('button', { name }));
    expect(offered).toEqual(expected);
  });

  it('the clock is a silent timer region and the session count is bounded to the total', () => {
    show({
      isRunning: true,
      secondsLeft: 754,
      pomodoroSession: { status: 'focus_running', isVisible: true, primaryAction: 'pause', currentSession: 5, totalSessions: 4 },
    });
    const clock = screen.getByRole('timer');
    expect(clock).toHaveTextContent('12:34');
    expect(clock).toHaveAttribute('aria-live', 'off');
    expect(screen.getByText('Session 4 / 4')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Pause' })).toBeInTheDocument();
  });

  it('in zen covers the window without buttons; with manual zen a click anywhere turns it off', async () => {
    show(
      { isRunning: true, manualZenActive: true, pomodoroSession: { status: 'focus_running', isVisible: true, primaryAction: 'pause' } },
      <LayoutContext.Provider value={{ onOpenSettings: () => {}, zenActive: true }}>
        <TimerPage />
      </LayoutContext.Provider>,
    );
    expect(screen.queryByRole('button', { name: 'Pause' })).not.toBeInTheDocument();
    expect(document.body.style.overflow).toBe('hidden');
    await userEvent.setup().click(screen.getByRole('timer'));
    expect(timer.current.toggleManualZen).toHaveBeenCalledTimes(1);
  });
});
