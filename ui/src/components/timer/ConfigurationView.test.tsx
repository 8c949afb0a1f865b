import { act, fireEvent, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { TimerContextValue, TimerSettings } from '../../contexts/timer/timerTypes';
import TimerPage from '../../pages/TimerPage';
import { DEFAULT_SETTINGS } from '../../timer/timerSettings';
import { fakeTimer, type FakeTimerOverrides } from './testing/fakeTimer';
import { category, renderTimerUi } from './testing/renderTimerUi';

const timer: { current: TimerContextValue } = { current: fakeTimer() };
vi.mock('../../contexts/timer/useTimer', async () => (await import('./testing/fakeTimerHooks')).fakeTimerHooks(() => timer.current));

const CATEGORIES = [category('c1', 'Studying'), category('c2', 'Guitar')];

function show(overrides: FakeTimerOverrides = {}, categories = CATEGORIES) {
  timer.current = fakeTimer({ categoryId: 'c1', ...overrides });
  return renderTimerUi(<TimerPage />, categories);
}

const startButton = () => screen.getByRole('button', { name: 'Start focus' });

/** The settings the last `setSettings` call produced from the given previous settings. */
function savedSettings(previous: TimerSettings): TimerSettings {
  const update = vi.mocked(timer.current.setSettings).mock.calls.at(-1)?.[0];
  return typeof update === 'function' ? update(previous) : (update as TimerSettings);
}

async function typeCustom(text: string) {
  const user = userEvent.setup();
  await user.click(screen.getByRole('button', { name: 'Custom' }));
  const field = screen.getByLabelText('Custom duration in minutes');
  await user.clear(field);
  if (text) await user.type(field, text);
  return { user, field };
}

beforeEach(() => {
  timer.current = fakeTimer();
});

describe('starting focus', () => {
  it('needs a category: without one Start is disabled and the hint says why', () => {
    show({ categoryId: null });
    expect(startButton()).toBeDisabled();
    expect(screen.getByText('Choose a category to enable start.')).toBeInTheDocument();
  });

  it('with no categories at all asks for the first one', () => {
    show({ categoryId: null }, []);
    expect(startButton()).toBeDisabled();
    expect(screen.getByText('Create your first category to start a session.')).toBeInTheDocument();
  });

  it.each([
    ['', 'Enter a value.'],
    ['4.5', 'Use numbers only.'],
    ['601', 'Use a value between 1 and 600.'],
    ['0', 'Use a value between 1 and 600.'],
  ])('refuses the custom duration %j with "%s" and starts nothing', async (text, message) => {
    show();
    const { user, field } = await typeCustom(text);
    expect(screen.getByText(message)).toBeInTheDocument();
    expect(startButton()).toBeDisabled();
    await user.type(field, '{Enter}');
    expect(timer.current.setSettings).not.toHaveBeenCalled();
    expect(timer.current.start).not.toHaveBeenCalled();
  });

  it('saves a typed 45 as the work length and runs a 45-minute phase', async () => {
    show();
    const { user } = await typeCustom('45');
    await user.click(startButton());
    expect(savedSettings(timer.current.settings)).toMatchObject({ workMinutes: 45, stopwatchMinutes: 50 });
    expect(timer.current.start).toHaveBeenCalledWith({ countdownSeconds: 45 * 60 });
  });

  it('in Timer mode saves the chosen preset as the countdown length and starts it at once', async () => {
    show({ mode: 'stopwatch' });
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: '90 minutes' }));
    await user.click(startButton());
    expect(savedSettings(timer.current.settings)).toMatchObject({ stopwatchMinutes: 90, workMinutes: 50 });
    expect(timer.current.startFreeCountdown).toHaveBeenCalledWith(90, { autoStart: true });
  });

  it('in Free mode has no duration and starts a count-up without saving the texts', async () => {
    show({ mode: 'free' });
    expect(screen.queryByText('Duration')).not.toBeInTheDocument();
    expect(screen.getByText('Start now and finish whenever you want.')).toBeInTheDocument();
    await userEvent.setup().click(startButton());
    expect(timer.current.start).toHaveBeenCalledWith();
    expect(timer.current.setSettings).not.toHaveBeenCalled();
  });

  it('opens the custom field by itself for a saved length that is not a preset', () => {
    show({ settings: { workMinutes: 45, shortBreakMinutes: 10, longBreakMinutes: 25, longBreakInterval: 4, stopwatchMinutes: 50 } });
    expect(screen.getByLabelText('Custom duration in minutes')).toHaveValue('45');
  });
});

describe('switching mode', () => {
  it('switches while nothing is in progress', async () => {
    show();
    await userEvent.setup().click(screen.getByRole('button', { name: 'Timer' }));
    expect(timer.current.switchMode).toHaveBeenCalledWith('stopwatch');
  });

  it('is refused while part of the phase is used, even when paused', async () => {
    // Paused ten seconds into the work phase of a sequence not (yet) shown as a session.
    show({ secondsLeft: 50 * 60 - 10, isRunning: false });
    await userEvent.setup().click(screen.getByRole('button', { name: 'Free' }));
    expect(timer.current.switchMode).not.toHaveBeenCalled();
  });
});

describe('unsaved changes', () => {
  it('appear on edit, Discard restores the texts, Save merges them and confirms', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const { refresh } = show();
      const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
      await user.click(screen.getByRole('button', { name: '25 minutes' }));
      expect(screen.getByText('Unsaved changes')).toBeInTheDocument();
      await user.click(screen.getByRole('button', { name: 'Discard' }));
      expect(screen.queryByText('Unsaved changes')).not.toBeInTheDocument();
      expect(screen.getByRole('button', { name: '50 minutes' })).toHaveAttribute('aria-pressed', 'true');

      await user.click(screen.getByRole('button', { name: 'Break settings' }));
      const shortBreak = screen.getByLabelText('Short break');
      await user.clear(shortBreak);
      await user.type(shortBreak, '5');
      await user.click(screen.getByRole('button', { name: 'Save changes' }));
      const saved = savedSettings(timer.current.settings);
      expect(saved).toMatchObject({ shortBreakMinutes: 5, workMinutes: 50 });
      // The service now holds the new settings: the texts match them again.
      timer.current = { ...timer.current, settings: saved };
      refresh();
      expect(screen.queryByText('Unsaved changes')).not.toBeInTheDocument();
      expect(screen.getByText('Changes saved.')).toBeInTheDocument();
      act(() => {
        vi.advanceTimersByTime(1_600);
      });
      expect(screen.queryByText('Changes saved.')).not.toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  it('Escape in a field puts back its saved value', async () => {
    show();
    const { field } = await typeCustom('77');
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(field).toHaveValue('50');
  });

  it('summarises the texts: breaks that differ and the cycle length', async () => {
    show();
    expect(screen.getByText('Focus: 50 min · Studying')).toBeInTheDocument();
    expect(screen.getByText('Breaks: 10 min · 25 min long')).toBeInTheDocument();
    expect(screen.getByText('Cycle: 4 sessions')).toBeInTheDocument();
  });

  it('says "session" for a cycle of one', () => {
    show({ settings: { ...DEFAULT_SETTINGS, longBreakInterval: 1 } });
    expect(screen.getByText('Cycle: 1 session')).toBeInTheDocument();
  });
});
