import { act, fireEvent, screen } from '@testing-library/react';
import { Profiler, type ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ThemeProvider } from '../../contexts/ThemeContext';
import { KeyboardShortcutsProvider } from '../../contexts/shortcuts/KeyboardShortcutsProvider';
import { category, mountTimer, storageKey } from '../../contexts/timer/timerHarness';
import { TimerStrip } from '../../components/timer/TimerStrip';
import type { StudyCycle } from '../../data/studyCycleRules';
import { CyclePlayer } from './CyclePlayer';

vi.mock('../../contexts/auth/AuthContext', () => ({ useAuth: () => ({ user: { id: 'u1' } }) }));

const step = (id: string, label: string, item_type: string, minutes: number, position: number) => ({
  id,
  cycle_id: 'c1',
  position,
  label,
  item_type,
  duration_minutes: minutes,
  color: '#FF3B30',
  category_id: item_type === 'subject' ? 'cat-1' : null,
});
const EXAM: StudyCycle = {
  id: 'c1',
  user_id: 'u1',
  name: 'Exam week',
  created_at: '2026-01-01T00:00:00Z',
  study_cycle_items: [step('s1', 'Calculus', 'subject', 50, 0), step('s2', 'Rest', 'short_break', 10, 1)],
};

function mountPlayer({ beside, onCommit }: { beside?: ReactNode; onCommit?: () => void } = {}) {
  const closed = vi.fn();
  const handle = mountTimer({
    categories: [category('cat-1', 'Maths')],
    children: (
      <Profiler id="player" onRender={() => onCommit?.()}>
        <MemoryRouter>
          <ThemeProvider>
            <KeyboardShortcutsProvider>
              <CyclePlayer cycle={EXAM} startIndex={null} onClosed={closed} />
              {beside}
            </KeyboardShortcutsProvider>
          </ThemeProvider>
        </MemoryRouter>
      </Profiler>
    ),
  });
  // The handle's `timer` is a getter that reads the latest value: keep the handle itself.
  return Object.assign(handle, { closed });
}

const press = (key: string) => act(() => void fireEvent.keyDown(document.body, { key }));

beforeEach(() => {
  vi.useFakeTimers({ now: Date.parse('2026-03-02T09:00:00Z') });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('study-cycle player', () => {
  it('a running step counts down in its ring and in the strip each second without a render', () => {
    let commits = 0;
    const player = mountPlayer({ beside: <TimerStrip placement="sidebar" />, onCommit: () => (commits += 1) });
    const ring = () => screen.getByRole('timer').textContent;
    const strip = () => document.querySelector('[data-testid="global-mini-timer"] button')?.getAttribute('aria-label');
    press(' ');
    player.advance(1_500);
    const seen = [[ring(), strip()]];
    const committed = commits;
    const observer = new MutationObserver(() => {});
    observer.observe(screen.getByRole('region', { name: 'Study cycle' }), { subtree: true, childList: true, attributes: true });
    for (let second = 0; second < 2; second += 1) {
      player.advance(1_000);
      seen.push([ring(), strip()]);
    }
    const changed = observer.takeRecords().map((record) => record.attributeName ?? record.type);
    observer.disconnect();

    expect(seen).toEqual(['49:59', '49:58', '49:57'].map((clock) => [clock, `Calculus — Calculus — ${clock} — Timer`]));
    // On the player only the arc's offset changes (the clock's text node changes in place); nothing renders.
    expect(changed).toEqual(['stroke-dashoffset', 'stroke-dashoffset']);
    expect(commits).toBe(committed);
  });

  it('is the engine\'s active cycle while open: the shortcuts and the host operations drive its clock', () => {
    const player = mountPlayer();
    expect(player.timer.activeCycle).toMatchObject({ cycleId: 'c1', name: 'Exam week', index: 0, isRunning: false, secondsLeft: 3000 });

    press(' ');
    expect(player.timer.activeCycle?.isRunning).toBe(true);
    player.advance(60_000);
    expect(player.timer.activeCycle?.secondsLeft).toBe(2940);
    press(' ');
    expect(player.timer.activeCycle?.isRunning).toBe(false);

    press('n');
    expect(screen.getByText('Step complete')).toBeInTheDocument();
    expect(player.timer.activeCycle).toMatchObject({ index: 1, secondsLeft: 600 });
    expect(player.sessions.map((s) => [s.sessionType, s.durationMinutes, s.cycleId])).toEqual([['cycle', 1, 'c1']]);

    // What the tray and the mini timer call.
    player.run((timer) => timer.activeCycle?.start());
    expect(screen.getByRole('button', { name: 'Pause' })).toBeInTheDocument();
    player.run((timer) => timer.activeCycle?.skip());
    expect(screen.getByText('Cycle complete')).toBeInTheDocument();
    expect(window.localStorage.getItem(storageKey('deepwork_cycle_state'))).toBeNull();
  });

  it('closing keeps the place and hands the timer back to the engine', () => {
    const player = mountPlayer();
    press(' ');
    player.advance(10_000);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(player.closed).toHaveBeenCalledTimes(1);
    expect(JSON.parse(window.localStorage.getItem(storageKey('deepwork_cycle_state'))!)).toMatchObject({
      cycleId: 'c1',
      currentStepIndex: 0,
      secondsLeft: 2990,
      isRunning: true,
    });
    player.view.unmount();
  });
});
