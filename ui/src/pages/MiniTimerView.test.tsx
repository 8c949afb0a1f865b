import { act, fireEvent, render, screen } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MiniTimerSnapshot } from '../desktop/records';
import { installFakeHost } from '../desktop/testing/fakeHost';
import MiniTimerView from './MiniTimerView';

vi.mock('../entry/runtimeKind', () => ({ isDesktop: () => true, isWeb: () => false, runtimeKind: () => 'desktop' }));

const labels = { idle: 'Pronto', pause: 'Pausar', resume: 'Continuar', skip: 'Pular', hide: 'Ocultar' };

function snapshot(change: Partial<MiniTimerSnapshot> = {}): MiniTimerSnapshot {
  return {
    authenticated: true,
    sessionKey: 'u1:1',
    active: true,
    running: false,
    canSkip: true,
    status: 'Foco',
    displaySeconds: 600,
    capturedAt: Date.now(),
    deadlineAt: null,
    clockDirection: 'down',
    theme: 'dark',
    language: 'pt',
    labels,
    ...change,
  };
}

async function settle() {
  await act(async () => {
    await Promise.resolve();
    await Promise.resolve();
  });
}

afterEach(() => {
  delete window.__VELTUMO__;
  vi.useRealTimers();
});

describe('the mini timer view', () => {
  it('shows the stored snapshot and sends its buttons to the host', async () => {
    const host = installFakeHost({ get_mini_timer_state: () => snapshot() });
    render(<MiniTimerView />);
    await settle();
    expect(screen.getByRole('timer')).toHaveTextContent('10:00');
    expect(screen.getByRole('main', { name: 'Foco' })).toBeInTheDocument();

    fireEvent.pointerDown(screen.getByRole('timer'), { button: 0 });
    fireEvent.pointerDown(screen.getByRole('timer'), { button: 2 });
    expect(host.callsOf('start_window_drag')).toEqual([{}]);
    fireEvent.click(screen.getByRole('button', { name: 'Continuar' }));
    fireEvent.click(screen.getByRole('button', { name: 'Pular' }));
    fireEvent.click(screen.getByRole('button', { name: 'Ocultar' }));
    expect(host.calls.slice(-3)).toEqual([
      { command: 'dispatch_mini_timer_action', args: { action: 'resume' } },
      { command: 'dispatch_mini_timer_action', args: { action: 'skip' } },
      { command: 'hide_mini_timer', args: { manual: true } },
    ]);
  });

  it('keeps an event that arrived before the stored answer, and shows only Hide without a session', async () => {
    let answer!: (value: MiniTimerSnapshot) => void;
    const host = installFakeHost({ get_mini_timer_state: () => new Promise((resolve) => (answer = resolve)) });
    render(<MiniTimerView />);
    await settle();
    host.emit('veltumo://mini-timer-state', snapshot({ active: false, status: '' }));
    answer(snapshot({ status: 'Old' }));
    await settle();
    expect(screen.getByRole('timer')).toHaveTextContent('--:--');
    expect(screen.getByRole('main', { name: 'Pronto' })).toBeInTheDocument();
    expect(screen.getAllByRole('button').map((button) => button.getAttribute('aria-label'))).toEqual(['Ocultar']);
  });

  it('counts on by itself at each second edge without rendering, and stands with a paused snapshot', async () => {
    vi.useFakeTimers();
    vi.setSystemTime(Date.UTC(2026, 11, 16, 9, 0, 0, 250));
    const now = Date.now();
    const running = snapshot({ running: true, displaySeconds: 600, capturedAt: now, deadlineAt: now + 600_000 });
    const host = installFakeHost({ get_mini_timer_state: () => running });
    let commits = 0;
    render(
      <Profiler id="mini" onRender={() => (commits += 1)}>
        <MiniTimerView />
      </Profiler>,
    );
    await settle();
    expect(screen.getByRole('timer')).toHaveTextContent('10:00');

    const committed = commits;
    const shown: string[] = [];
    for (let second = 0; second < 3; second += 1) {
      act(() => vi.advanceTimersByTime(1_000));
      shown.push(screen.getByRole('timer').textContent ?? '');
    }
    expect(shown).toEqual(['09:59', '09:58', '09:57']);
    expect(commits).toBe(committed);

    act(() => host.emit('veltumo://mini-timer-state', snapshot({ running: false, displaySeconds: 420 })));
    expect(screen.getByRole('timer')).toHaveTextContent('07:00');
    act(() => vi.advanceTimersByTime(3_000));
    expect(screen.getByRole('timer')).toHaveTextContent('07:00');
  });
});
