// Measures the JavaScript time of one 250 ms display tick of a running timer: the engine's tick, the
// clock store, and the React re-render of a clock reader (only when a whole second changes).
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { test, vi } from 'vitest';
import { LanguageProvider } from '../../../ui/src/contexts/LanguageContext';
import { TimerProvider } from '../../../ui/src/contexts/timer/TimerProvider';
import { useTimer, useTimerStatus } from '../../../ui/src/contexts/timer/useTimer';
import type { TimerContextValue } from '../../../ui/src/contexts/timer/timerTypes';
import { formatClock } from '../../../ui/src/timer/clock';

vi.mock('../../../ui/src/contexts/auth/AuthContext', () => ({ useAuth: () => ({ user: { id: 'bench' } }) }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const TICKS = Number(process.env.TICKS ?? 4000);

let timer: TimerContextValue | null = null;
function Clock() {
  timer = useTimer();
  return <span>{formatClock(timer.mode === 'pomodoro' ? timer.secondsLeft : timer.stopwatchDisplaySeconds)}</span>;
}
function Status() {
  const { pomodoroSession } = useTimerStatus();
  return <span>{pomodoroSession.status}</span>;
}

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

function summary(samples: number[]): string {
  const sorted = [...samples].sort((a, b) => a - b);
  const mean = sorted.reduce((sum, value) => sum + value, 0) / Math.max(1, sorted.length);
  const us = (ms: number) => `${(ms * 1000).toFixed(1)} µs`;
  return `n=${sorted.length} mean ${us(mean)}, median ${us(percentile(sorted, 50))}, p95 ${us(percentile(sorted, 95))}`;
}

test('tick cost', () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(Date.UTC(2026, 0, 1));
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  act(() => {
    root.render(
      <LanguageProvider>
        <TimerProvider>
          <Clock />
          <Status />
        </TimerProvider>
      </LanguageProvider>,
    );
  });
  for (const mode of ['pomodoro', 'free'] as const) {
    act(() => timer?.switchMode(mode));
    act(() => timer?.start());
    act(() => vi.advanceTimersByTime(2_000)); // warm up
    const quiet: number[] = [];
    const changed: number[] = [];
    const shown = () => (timer?.mode === 'pomodoro' ? timer.secondsLeft : timer?.stopwatchDisplaySeconds);
    for (let i = 0; i < TICKS; i += 1) {
      const before = shown();
      const started = performance.now();
      act(() => vi.advanceTimersByTime(250));
      const spent = performance.now() - started;
      (shown() === before ? quiet : changed).push(spent);
    }
    act(() => timer?.pause());
    console.log(`[tick] ${mode}: ${TICKS} ticks`);
    console.log(`[tick]   same second (no re-render):   ${summary(quiet)}`);
    console.log(`[tick]   new second (clock re-render): ${summary(changed)}`);
  }
  act(() => root.unmount());
  vi.useRealTimers();
});
