process.env.TZ = 'America/Sao_Paulo';

import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../contexts/LanguageContext';
import { ThemeProvider } from '../contexts/ThemeContext';
import type { FocusSession } from '../data/focusSessions';
import { fixedGoal } from '../data/reports/testing/reportFixtures';
import ReportsPage from './ReportsPage';

const h = vi.hoisted(() => ({
  sessions: [] as FocusSession[],
  readFails: false,
  deleteFails: false,
  reads: [] as Array<{ from?: string | null }>,
  goal: null as unknown,
}));
h.goal = fixedGoal(60);

vi.mock('../contexts/auth/AuthContext', () => ({
  useAuth: () => ({ user: { id: 'user-1', created_at: '2023-01-01T00:00:00Z' }, goalConfig: h.goal }),
}));
vi.mock('../data/focusSessions', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../data/focusSessions')>()),
  fetchFocusSessions: async (_user: string, range: { from?: string | null }) => {
    h.reads.push(range);
    return h.readFails ? { data: null, error: { message: 'down' } } : { data: [...h.sessions], error: null };
  },
  deleteFocusSession: async () => (h.deleteFails ? { error: { message: 'refused' } } : { error: null }),
}));
vi.mock('../data/taskCompletions', () => ({
  fetchTaskCompletions: async () => ({ data: [], error: null }),
  fetchPlannedCounts: async () => ({ data: { activityDays: [], dailyTaskCount: 0 }, error: null }),
}));


class NoResize {
  observe() {}
  unobserve() {}
  disconnect() {}
}

// Wednesday 10 January 2024, 15:00 in São Paulo; the week runs Monday 8 to Sunday 14.
const NOW = new Date(2024, 0, 10, 15, 0);

function row(id: string, start: Date, minutes: number, extra: Partial<FocusSession> = {}): FocusSession {
  return {
    id,
    duration_minutes: minutes,
    session_type: 'pomodoro',
    started_at: start.toISOString(),
    ended_at: new Date(start.getTime() + minutes * 60_000).toISOString(),
    is_manual: false,
    notes: null,
    category_id: null,
    categories: null,
    ...extra,
  };
}

function renderPage() {
  return render(
    <LanguageProvider>
      <ThemeProvider>
        <ReportsPage />
      </ThemeProvider>
    </LanguageProvider>,
  );
}

function figure(label: string): HTMLElement {
  const tile = screen.getAllByText(label)[0]!.parentElement!;
  return tile;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
  vi.stubGlobal('ResizeObserver', NoResize);
  window.localStorage.setItem('deep-work-language', 'en');
  h.readFails = false;
  h.deleteFails = false;
  h.reads = [];
  h.sessions = [
    // Crosses midnight into today: 30 minutes of it belong to today.
    row('late', new Date(2024, 0, 9, 23, 30), 60, { session_type: 'timer', is_manual: true }),
    row('morning', new Date(2024, 0, 10, 9, 0), 25, { categories: { name: 'Reading', color: '#718DA4' }, notes: 'chapter 4' }),
    row('monday', new Date(2024, 0, 8, 10, 0), 50),
    row('last-week', new Date(2024, 0, 3, 10, 0), 45),
  ];
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('reports page', { timeout: 30_000 }, () => {
  it('opens on the week with today clipped, the week whole, the log and its delete', async () => {
    renderPage();
    await waitFor(() => expect(screen.queryAllByRole('row').length).toBeGreaterThan(4));
    expect(screen.getByRole('tab', { name: 'WEEK' })).toHaveAttribute('aria-selected', 'true');
    // Today: 30 clipped minutes + 25; the week: 60 + 25 + 50.
    expect(figure('Total focus time')).toHaveTextContent('55m');
    expect(figure('Completed pomodoros')).toHaveTextContent('1');
    expect(figure('Focus')).toHaveTextContent('2h 15m');
    // Fixed 60-minute goal, Monday to today planned: 180 minutes.
    expect(figure('Plan executed')).toHaveTextContent('75%');

    const log = screen.getByRole('table', { name: '' });
    expect(within(log).getByText('Timer *')).toBeInTheDocument();
    expect(within(log).getByText('chapter 4')).toBeInTheDocument();

    h.deleteFails = true;
    const deletes = () => screen.getAllByRole('button', { name: 'Delete session' });
    await userEvent.click(deletes()[1]!);
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not delete the session.');
    expect(screen.getByText('chapter 4')).toBeInTheDocument();

    h.deleteFails = false;
    await userEvent.click(deletes()[1]!);
    await waitFor(() => expect(screen.queryByText('chapter 4')).not.toBeInTheDocument());
    expect(figure('Total focus time')).toHaveTextContent('30m');
    expect(figure('Focus')).toHaveTextContent('1h 50m');
  });

  it('shows the empty state without the period charts but keeps the log and the heatmap', async () => {
    h.sessions = [row('old', new Date(2023, 11, 20, 10, 0), 40)];
    renderPage();
    expect(await screen.findByText('Not enough focus data for this period yet.')).toBeInTheDocument();
    expect(screen.queryByText(/DAILY GOAL PROGRESS/)).not.toBeInTheDocument();
    expect(screen.queryByText(/CATEGORY BREAKDOWN/)).not.toBeInTheDocument();
    expect(screen.getByText(/FOCUS HEATMAP/)).toBeInTheDocument();
    expect(screen.getByText('40m')).toBeInTheDocument();
  });

  it('reads again with an earlier bound for the year, and offers a retry after a failed read', async () => {
    h.readFails = true;
    renderPage();
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Could not load your focus sessions.');
    h.readFails = false;
    await userEvent.click(within(alert).getByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(screen.queryByRole('alert')).not.toBeInTheDocument());
    expect(figure('Focus')).toHaveTextContent('2h 15m');

    const weekFrom = h.reads.at(-1)!.from!;
    await userEvent.click(screen.getByRole('tab', { name: 'YEAR' }));
    await waitFor(() => expect(h.reads.at(-1)!.from).not.toBe(weekFrom));
    // 2024 has 366 days: one day before 31 December 2022, local midnight.
    expect(h.reads.at(-1)!.from).toBe(new Date(2022, 11, 30).toISOString());
    await act(async () => {});
  });

  it('opens Insights on the loaded sessions and tells how far they are from enough', async () => {
    renderPage();
    await waitFor(() => expect(figure('Focus')).toHaveTextContent('2h 15m'));
    await userEvent.click(screen.getByRole('button', { name: 'Insights' }));
    const dialog = await screen.findByRole('dialog', { name: '[ PERFORMANCE INSIGHTS ]' });
    expect(within(dialog).getByRole('tab', { name: '7 days' })).toHaveAttribute('aria-selected', 'true');
    expect(dialog).toHaveTextContent('Not enough activity yet');
    expect(dialog).toHaveTextContent('You were active on 3 of the last 7 days.');
    expect(dialog).toHaveTextContent('Active days: 3 / 3. At least 4 sessions are also needed for reliable patterns.');
    expect(dialog).toHaveTextContent('Jan 4, 2024 – Jan 10, 2024');
    await userEvent.click(within(dialog).getByRole('tab', { name: '30 days' }));
    expect(dialog).toHaveTextContent('Active days: 4 / 4. At least 6 sessions are also needed for reliable patterns.');
  });
});
