import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../contexts/LanguageContext';
import { ThemeProvider } from '../contexts/ThemeContext';
import type { StudyCycle } from '../data/studyCycleRules';
import CyclesPage from './CyclesPage';

const h = vi.hoisted(() => ({ cycles: [] as unknown[], deleteFails: false, deleted: [] as string[] }));

vi.mock('../contexts/auth/AuthContext', () => ({ useAuth: () => ({ user: { id: 'u1' } }) }));
vi.mock('../data/studyCycles', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../data/studyCycles')>()),
  fetchStudyCycles: async () => ({ data: h.cycles, error: null }),
  deleteStudyCycle: async (_user: string, id: string) => {
    if (h.deleteFails) return { error: { message: 'refused' } };
    h.deleted.push(id);
    return { error: null };
  },
}));

const RECORD_KEY = 'deepwork_cycle_state:user:u1';

function cycle(id: string, name: string, labels: string[]): StudyCycle {
  return {
    id,
    user_id: 'u1',
    name,
    created_at: '2026-01-01T00:00:00Z',
    study_cycle_items: labels.map((label, position) => ({
      id: `${id}-${position}`,
      cycle_id: id,
      position,
      label,
      item_type: 'short_break',
      duration_minutes: 10,
      color: '#FFFFFF',
      category_id: null,
    })),
  };
}

function renderPage() {
  window.localStorage.setItem('deep-work-language', 'en');
  return render(
    <LanguageProvider>
      <ThemeProvider>
        <CyclesPage />
      </ThemeProvider>
    </LanguageProvider>,
  );
}

beforeEach(() => {
  h.cycles = [cycle('a', 'Exam week', ['One', 'Two', 'Three']), cycle('b', 'Reading', ['Chapter', 'Rest'])];
  h.deleteFails = false;
  h.deleted = [];
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('study cycles page', () => {
  it('shows the cycle of the run record as in progress, with its sequence locked', async () => {
    window.localStorage.setItem(RECORD_KEY, JSON.stringify({ cycleId: 'a', currentStepIndex: 2, secondsLeft: 60, completedIndexes: [0, 1], savedAt: 1 }));
    renderPage();
    const exam = await screen.findByRole('article', { name: 'Exam week' });
    const reading = screen.getByRole('article', { name: 'Reading' });

    expect(within(exam).getByText('In progress · 2/3')).toBeInTheDocument();
    expect(within(exam).getByRole('progressbar', { name: 'Cycle progress' })).toHaveAttribute('aria-valuenow', '67');
    expect(within(exam).getByRole('button', { name: '[ Continue ]' })).toBeInTheDocument();
    expect(within(exam).getByRole('button', { name: 'Reorder subject or step — Three' })).toHaveAttribute('aria-disabled', 'true');
    expect(within(exam).getByText('Finish or exit the active cycle before changing its sequence.')).toBeInTheDocument();
    expect(within(exam).getByRole('button', { name: 'Start — Three' }).closest('[data-step-state]')).toHaveAttribute('data-step-state', 'active');

    expect(within(reading).getByRole('button', { name: '[ Start ]' })).toBeInTheDocument();
    expect(within(reading).getByRole('button', { name: 'Reorder subject or step — Rest' })).not.toHaveAttribute('aria-disabled');
    expect(within(reading).queryByText('Finish or exit the active cycle before changing its sequence.')).toBeNull();
  });

  it('deleting asks first; a failure keeps the dialog, a success removes the cycle and its run record', async () => {
    window.localStorage.setItem(RECORD_KEY, JSON.stringify({ cycleId: 'a', currentStepIndex: 0, secondsLeft: 60, completedIndexes: [], savedAt: 1 }));
    renderPage();
    const exam = await screen.findByRole('article', { name: 'Exam week' });
    fireEvent.click(within(exam).getByRole('button', { name: 'Delete cycle' }));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText('Exam week')).toBeInTheDocument();

    h.deleteFails = true;
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete cycle' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent('Could not delete the cycle. Try again.');
    expect(window.localStorage.getItem(RECORD_KEY)).not.toBeNull();

    h.deleteFails = false;
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete cycle' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(h.deleted).toEqual(['a']);
    expect(screen.queryByRole('article', { name: 'Exam week' })).toBeNull();
    expect(screen.getByRole('article', { name: 'Reading' })).toBeInTheDocument();
    expect(window.localStorage.getItem(RECORD_KEY)).toBeNull();
  });
});
