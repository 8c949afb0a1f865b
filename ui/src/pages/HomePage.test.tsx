import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../contexts/LanguageContext';
import type { WeeklyActivity } from '../data/weeklyActivityRules';
import HomePage from './HomePage';

const h = vi.hoisted(() => ({
  activities: [] as WeeklyActivity[],
  timer: {} as Record<string, unknown>,
  openSettings: vi.fn(),
  cycle: null as unknown,
}));

vi.mock('../contexts/auth/AuthContext', () => ({
  useAuth: () => ({
    user: { id: 'user-1', email: 'ana@example.com', user_metadata: { display_name: 'Ana' } },
    profile: null,
    goalConfig: { mode: 'fixed', fixedMinutes: 240, weeklyMinutes: {} },
  }),
}));
vi.mock('../contexts/timer/useTimer', () => ({ useTimerStatus: () => h.timer }));
vi.mock('../components/layout/LayoutContext', () => ({ useLayout: () => ({ onOpenSettings: h.openSettings, zenActive: false }) }));
vi.mock('../contexts/weekly/useWeeklyActivities', () => ({ useWeeklyActivities: () => ({ tasks: h.activities, loading: false }) }));
vi.mock('../contexts/weekly/useDailyTasks', () => ({
  useDailyTasks: () => ({
    tasks: [
      { id: 'a', title: 'Read notes', priority: 'P3', is_completed: false },
      { id: 'b', title: 'Call the bank', priority: 'P1', is_completed: false },
    ],
    loading: false,
  }),
}));
vi.mock('../contexts/sessions/useSessionList', () => ({
  useSessionList: () => ({ sessions: [], loading: false, addManualSession: vi.fn() }),
}));
vi.mock('../components/home/useCycleToContinue', () => ({ useCycleToContinue: () => h.cycle }));

function activity(id: string, categoryId: string | null): WeeklyActivity {
  return {
    id,
    title: `Activity ${id}`,
    day_of_week: 7,
    position: 0,
    is_completed: false,
    category_id: categoryId,
    target_minutes: 50,
    start_time: null,
    categories: categoryId ? { name: 'Studying', color: '#336699' } : null,
  };
}

function renderHome() {
  render(
    <LanguageProvider>
      <MemoryRouter initialEntries={['/app']}>
        <Routes>
          <Route path="/app" element={<HomePage />} />
          <Route path="/timer" element={<p>the timer page</p>} />
        </Routes>
      </MemoryRouter>
    </LanguageProvider>,
  );
}

beforeEach(() => {
  h.activities = [];
  h.cycle = null;
  h.openSettings.mockReset();
  h.timer = {
    mode: 'pomodoro',
    settings: { workMinutes: 25, shortBreakMinutes: 5, longBreakMinutes: 15, longBreakInterval: 4 },
    isRunning: false,
    activeTaskId: null,
    activeCycle: null,
    setCategoryId: vi.fn(),
    startFreeCountdown: vi.fn(),
    loadPomodoroQueue: vi.fn(),
  };
});

describe('the home page', () => {
  it.each([
    ['stopwatch', 'startFreeCountdown'],
    ['pomodoro', 'loadPomodoroQueue'],
  ])('in %s mode, Start session hands the next activity with a category to the timer (%s) and opens it', async (mode, call) => {
    h.timer.mode = mode;
    h.activities = [activity('untimed', null), activity('planned', 'cat-1')];
    renderHome();
    const card = screen.getByRole('region', { name: 'Activity planned' });
    await userEvent.click(within(card).getByRole('button', { name: 'Start session' }));
    expect(h.timer.setCategoryId).toHaveBeenCalledWith('cat-1');
    expect(h.timer[call]).toHaveBeenCalledTimes(1);
    if (mode === 'stopwatch') {
      expect(h.timer.startFreeCountdown).toHaveBeenCalledWith(50, { taskId: 'planned', taskTitle: 'Activity planned' });
    }
    expect(await screen.findByText('the timer page')).toBeInTheDocument();
  });

  it('an activity without a category only opens the timer page', async () => {
    h.activities = [activity('untimed', null)];
    renderHome();
    // One weekly activity fills the three next occurrences (this week's and the next two).
    expect(screen.getAllByText('Category required')).toHaveLength(3);
    await userEvent.click(screen.getAllByRole('button', { name: 'Start Activity untimed' })[0]!);
    expect(h.timer.setCategoryId).not.toHaveBeenCalled();
    expect(h.timer.loadPomodoroQueue).not.toHaveBeenCalled();
    expect(await screen.findByText('the timer page')).toBeInTheDocument();
  });

  it('without activities it offers to define the next focus, lists tasks by priority and opens the goal settings', async () => {
    renderHome();
    expect(screen.getByRole('heading', { name: 'Define your next focus' })).toBeInTheDocument();
    expect(screen.getByText('25 min')).toBeInTheDocument();
    expect(screen.getByText(/No upcoming activities/)).toBeInTheDocument();
    const tasks = screen.getByRole('region', { name: 'Upcoming Tasks' });
    expect(within(tasks).getAllByRole('listitem').map((item) => item.textContent)).toEqual(['Call the bankP1', 'Read notes']);
    expect(screen.queryByRole('region', { name: /Exam week/ })).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Adjust goal' }));
    expect(h.openSettings).toHaveBeenCalledWith('goals');
  });

  it('shows the cycle to continue with its next step', () => {
    h.cycle = { cycle: { name: 'Exam week' }, step: { label: 'Physics', duration_minutes: 50 }, stepIndex: 2, stepCount: 8 };
    renderHome();
    const card = screen.getByRole('region', { name: 'Exam week' });
    expect(within(card).getByText('Next: Physics · 50 min')).toBeInTheDocument();
    expect(within(card).getByText('03 / 08')).toBeInTheDocument();
    expect(within(card).getByRole('link', { name: 'Continue cycle' })).toHaveAttribute('href', '/cycles');
  });
});
