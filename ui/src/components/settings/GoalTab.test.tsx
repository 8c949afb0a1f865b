import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../contexts/LanguageContext';
import { normalizeGoalConfig } from '../../data/goalConfig';
import type { GoalConfig } from '../../data/types';
import { GoalTab, SAVED_NOTICE_MS } from './GoalTab';
import { formatGoalMinutes } from './goalForm';

type Answer = { data: unknown; error: { message: string } | null };

const auth = vi.hoisted(() => ({
  profile: { id: 'u1' } as { id: string } | null,
  profileError: false,
  retryProfile: () => {},
  goalConfig: null as unknown as GoalConfig,
  updateGoalConfig: null as unknown as ReturnType<typeof vi.fn<(changes: Partial<GoalConfig>) => Promise<Answer>>>,
}));
vi.mock('../../contexts/auth/AuthContext', () => ({ useAuth: () => auth }));

const week = (minutes: number[]) => Object.fromEntries(minutes.map((value, day) => [String(day), value]));

function renderGoal() {
  window.localStorage.setItem('deep-work-language', 'en');
  const tree = () => (
    <LanguageProvider>
      <GoalTab />
    </LanguageProvider>
  );
  const result = render(tree());
  return { rerender: () => result.rerender(tree()) };
}

const field = (name: string) => screen.getByRole('textbox', { name });
const status = () => screen.getByRole('status');
const saveButton = () => screen.getByRole('button', { name: 'Save changes' });

beforeEach(() => {
  auth.profile = { id: 'u1' };
  auth.profileError = false;
  auth.retryProfile = vi.fn();
  auth.goalConfig = normalizeGoalConfig({ mode: 'fixed', fixedMinutes: 240 });
  // A successful save stores the merged goal, as the profile service does.
  auth.updateGoalConfig = vi.fn(async (changes: Partial<GoalConfig>) => {
    auth.goalConfig = normalizeGoalConfig({ ...auth.goalConfig, ...changes });
    return { data: {}, error: null };
  });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('daily goal editor', () => {
  it('fixed mode: refuses bad input without saving, then saves the number', async () => {
    renderGoal();
    expect(status()).toHaveTextContent('Weekly total: 28h');
    expect(saveButton()).toBeDisabled();

    const cases = [
      { text: '0', message: 'Use a value of at least 1.' },
      { text: '', message: 'Enter a value.' },
      { text: '1.5', message: 'Use numbers only.' },
    ];
    for (const c of cases) {
      fireEvent.change(field('Daily target:'), { target: { value: c.text } });
      fireEvent.click(saveButton());
      expect(await screen.findByRole('alert')).toHaveTextContent(c.message);
    }
    expect(auth.updateGoalConfig).not.toHaveBeenCalled();

    fireEvent.change(field('Daily target:'), { target: { value: '180' } });
    expect(status()).toHaveTextContent('Unsaved changes');
    fireEvent.keyDown(field('Daily target:'), { key: 'Enter' });
    await waitFor(() => expect(status()).toHaveTextContent('Changes saved.'));
    expect(auth.updateGoalConfig).toHaveBeenCalledWith({ mode: 'fixed', fixedMinutes: 180 });
    expect(field('Daily target:')).toHaveValue('180');
  });

  it('flexible mode: Rest Day zeroes the day and lowers the total; saving sends the week only', async () => {
    auth.goalConfig = normalizeGoalConfig({ mode: 'flexible', weeklyMinutes: week([90, 240, 240, 240, 240, 240, 30]) });
    renderGoal();
    expect(status()).toHaveTextContent(`Weekly total: ${formatGoalMinutes(1320)}`);
    const sunday = screen.getByRole('button', { name: 'Rest Day SUN' });
    expect(sunday).toHaveAttribute('aria-pressed', 'false');

    fireEvent.click(sunday);
    expect(field('SUN')).toHaveValue('0');
    expect(sunday).toHaveAttribute('aria-pressed', 'true');
    // Changed, so the bar says so; the total is back once saved.
    expect(status()).toHaveTextContent('Unsaved changes');

    fireEvent.change(field('SAT'), { target: { value: '-5' } });
    fireEvent.click(saveButton());
    expect(await screen.findByRole('alert')).toHaveTextContent('Use a value of at least 0.');
    expect(auth.updateGoalConfig).not.toHaveBeenCalled();

    fireEvent.change(field('SAT'), { target: { value: '45' } });
    fireEvent.click(saveButton());
    await waitFor(() => expect(auth.updateGoalConfig).toHaveBeenCalledTimes(1));
    expect(auth.updateGoalConfig).toHaveBeenCalledWith({
      mode: 'flexible',
      weeklyMinutes: week([0, 240, 240, 240, 240, 240, 45]),
    });
  });

  it('shows the saved status for 1,500 ms, then the weekly total of the new goal', async () => {
    renderGoal();
    vi.useFakeTimers();
    fireEvent.change(field('Daily target:'), { target: { value: '45' } });
    await act(async () => {
      fireEvent.click(saveButton());
    });
    expect(status()).toHaveTextContent('Changes saved.');
    act(() => vi.advanceTimersByTime(SAVED_NOTICE_MS - 1));
    expect(status()).toHaveTextContent('Changes saved.');
    act(() => vi.advanceTimersByTime(1));
    expect(status()).toHaveTextContent(`Weekly total: ${formatGoalMinutes(315)}`);
    expect(formatGoalMinutes(315)).toBe('5h 15m');
  });

  it.each([
    { name: 'the backend message', answer: { data: null, error: { message: 'permission denied for table profiles' } } },
    { name: 'the generic message when there is none', answer: { data: null, error: { message: '' } } },
  ])('a failed save keeps the typed input and shows $name', async ({ answer }) => {
    auth.updateGoalConfig = vi.fn(async () => answer);
    renderGoal();
    fireEvent.click(screen.getByRole('button', { name: 'Flexible Goal' }));
    fireEvent.change(field('MON'), { target: { value: '75' } });
    fireEvent.click(saveButton());
    const expected = answer.error.message || 'Could not save — try again.';
    expect(await screen.findByRole('alert')).toHaveTextContent(expected);
    expect(field('MON')).toHaveValue('75');
    expect(field('MON')).not.toBeDisabled();
    expect(screen.getByRole('button', { name: 'Flexible Goal' })).toHaveAttribute('aria-pressed', 'true');
    expect(status()).toHaveTextContent('Unsaved changes');
    expect(saveButton()).toBeEnabled();
  });

  it('follows the saved goal until the first edit, then keeps the input until discarded', () => {
    const { rerender } = renderGoal();
    auth.goalConfig = normalizeGoalConfig({ mode: 'fixed', fixedMinutes: 120 });
    rerender();
    expect(field('Daily target:')).toHaveValue('120');

    fireEvent.change(field('Daily target:'), { target: { value: '150' } });
    auth.goalConfig = normalizeGoalConfig({ mode: 'fixed', fixedMinutes: 60 });
    rerender();
    expect(field('Daily target:')).toHaveValue('150');

    fireEvent.click(screen.getByRole('button', { name: 'Discard' }));
    expect(field('Daily target:')).toHaveValue('60');
    expect(screen.queryByRole('button', { name: 'Discard' })).toBeNull();
    expect(status()).toHaveTextContent('Weekly total: 7h');
  });

  it('switching back to the saved mode with untouched fields counts as unchanged', () => {
    renderGoal();
    fireEvent.click(screen.getByRole('button', { name: 'Flexible Goal' }));
    expect(status()).toHaveTextContent('Unsaved changes');
    fireEvent.click(screen.getByRole('button', { name: 'Fixed Goal' }));
    expect(status()).toHaveTextContent('Weekly total: 28h');
    expect(saveButton()).toBeDisabled();
  });

  it('refuses to save over a goal that could not be loaded, and offers to load it again', async () => {
    auth.profile = null;
    auth.profileError = true;
    renderGoal();
    fireEvent.change(field('Daily target:'), { target: { value: '180' } });
    expect(saveButton()).toBeDisabled();
    fireEvent.keyDown(field('Daily target:'), { key: 'Enter' });
    expect(auth.updateGoalConfig).not.toHaveBeenCalled();
    expect(screen.getByRole('alert')).toHaveTextContent('Your saved goal could not be loaded');
    fireEvent.click(screen.getByRole('button', { name: 'Load again' }));
    expect(auth.retryProfile).toHaveBeenCalledTimes(1);
  });
});
