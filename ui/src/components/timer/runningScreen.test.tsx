import { act } from '@testing-library/react';
import { Profiler } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { ThemeProvider } from '../../contexts/ThemeContext';
import { category, mountTimer } from '../../contexts/timer/timerHarness';
import TimerPage from '../../pages/TimerPage';
import { CurrentSessionPanel } from '../weekly/CurrentSessionPanel';
import { FloatingTimerContent } from './FloatingTimerContent';
import { TimerStrip } from './TimerStrip';

vi.mock('../../contexts/auth/AuthContext', () => ({ useAuth: () => ({ user: { id: 'u1' } }) }));

// Every part of the screen except the ring's clock reads texts, so renders of the page, the session view,
// the header or the buttons show up as calls to the language hook.
const textReaders = vi.hoisted(() => ({ renders: 0 }));
vi.mock('../../contexts/LanguageContext', async (importOriginal) => {
  const original = await importOriginal<typeof import('../../contexts/LanguageContext')>();
  return {
    ...original,
    useTranslation: () => {
      textReaders.renders += 1;
      return original.useTranslation();
    },
  };
});

// The running timer screen with the real engine: once a second only the ring's clock and arc change in the
// document, written by the ring itself without a render (in WebKit every render costs a round trip to
// another process for the task React schedules); the page, the header, the labels and the buttons are
// left as they are.

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2026, 11, 16, 9, 0, 0, 0));
  vi.spyOn(document, 'hasFocus').mockReturnValue(true);
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function describeTarget(record: MutationRecord): string {
  const node = record.target;
  const element = node instanceof Element ? node : node.parentElement;
  if (element?.closest('[role="timer"]')) return 'clock';
  if (element?.closest('[data-testid="ring-arc"]')) return `arc:${record.attributeName}`;
  return `${element?.tagName.toLowerCase()}:${record.type}:${record.attributeName ?? ''}`;
}

it.each(['pomodoro', 'stopwatch'] as const)('a running %s changes only the ring and its clock each second, without a render', (mode) => {
  let commits = 0;
  const app = mountTimer({
    categories: [category('c1', 'Work')],
    children: (
      <Profiler id="timer-screen" onRender={() => (commits += 1)}>
        <ThemeProvider>
          <MemoryRouter initialEntries={['/timer']}>
            <TimerPage />
          </MemoryRouter>
        </ThemeProvider>
      </Profiler>
    ),
  });
  app.run((timer) => {
    timer.setCategoryId('c1');
    if (mode === 'stopwatch') timer.startFreeCountdown(25, { autoStart: true });
    else timer.start();
  });
  app.advance(1_500);

  const changed: string[] = [];
  const observer = new MutationObserver((records) => changed.push(...records.map(describeTarget)));
  observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  const clock = () => document.querySelector('[role="timer"]')?.textContent;
  const before = clock();
  const rendersBefore = textReaders.renders;
  const commitsBefore = commits;
  app.advance(3_000);
  expect(textReaders.renders - rendersBefore).toBe(0);
  expect(commits - commitsBefore).toBe(0);
  act(() => observer.takeRecords().forEach((record) => changed.push(describeTarget(record))));
  observer.disconnect();

  expect(clock()).not.toBe(before);
  expect(new Set(changed)).toEqual(new Set(['clock', 'arc:stroke-dashoffset']));
});

// The other readers of the running seconds, on the other pages: each writes its clock itself.
it.each([
  {
    name: 'the strip on other pages',
    reader: <TimerStrip placement="sidebar" />,
    shown: () => document.querySelector('[data-testid="global-mini-timer"] button')?.getAttribute('aria-label'),
    expected: ['Work — Focus — 49:59 — Timer', 'Work — Focus — 49:58 — Timer', 'Work — Focus — 49:57 — Timer'],
  },
  {
    name: "the routine page's current-session panel",
    reader: <CurrentSessionPanel />,
    shown: () => document.querySelector('section[aria-label="Current session"] .text-3xl')?.textContent,
    expected: ['49:59', '49:58', '49:57'],
  },
  {
    name: "the browser's floating mini timer",
    reader: <FloatingTimerContent onClose={() => {}} />,
    shown: () => document.querySelector('[role="timer"]')?.textContent,
    expected: ['49:59', '49:58', '49:57'],
  },
])('$name shows each second without a render', ({ reader, shown, expected }) => {
  let commits = 0;
  const app = mountTimer({
    categories: [category('c1', 'Work')],
    children: (
      <Profiler id="reader" onRender={() => (commits += 1)}>
        <MemoryRouter initialEntries={['/weekly-tasks']}>{reader}</MemoryRouter>
      </Profiler>
    ),
  });
  app.run((timer) => {
    timer.setCategoryId('c1');
    timer.start();
  });
  app.advance(1_500);
  const seen = [shown()];
  const committed = commits;
  for (let second = 0; second < 2; second += 1) {
    app.advance(1_000);
    seen.push(shown());
  }
  expect(commits).toBe(committed);
  expect(seen).toEqual(expected);
});
