import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildPomodoroQueue } from '../../timer/pomodoroQueue';
import { DESKTOP_RECONCILE_EVENT } from '../../timer/hostActions';
import { useShellTimerState } from '../shellServices';
import { TimerShellBridge } from '../../components/timer/TimerShellBridge';
import { useDesktopSummary } from './useDesktopSummary';
import { useTimerClock, useTimerStatus } from './useTimer';
import type { TimerContextValue } from './timerTypes';
import { category, fakeServices, jumpClock, mountTimer, setPageHidden, storageKey } from './timerHarness';

vi.mock('../auth/AuthContext', () => ({ useAuth: () => ({ user: { id: 'u1' } }) }));

const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);
const MIN = 60_000;
const iso = (ms: number) => new Date(ms).toISOString();

function storeSettings(settings: Record<string, number>) {
  window.localStorage.setItem(storageKey('focus-tracker:pomodoro-settings'), JSON.stringify(settings));
}
function storeFlag(base: string, value: boolean) {
  window.localStorage.setItem(storageKey(base), String(value));
}
function savedRecord() {
  return JSON.parse(window.localStorage.getItem(storageKey('deepwork_timer_state')) ?? 'null');
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
  vi.spyOn(document, 'hasFocus').mockReturnValue(true);
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const toShortBreak = { completedPhase: 'work', nextPhase: 'short_break' };

describe('phase ends while the page was away', () => {
  it('ends a hidden Pomodoro at its deadline once, and notifies although the page is visible again', () => {
    storeSettings({ workMinutes: 25 });
    storeFlag('focus-tracker:desktop-notifications', true);
    const app = mountTimer({ categories: [category('c1', 'Work')] });
    app.run((t) => t.start());
    setPageHidden(true);
    jumpClock(40 * MIN); // timers throttled: nothing fires while hidden
    setPageHidden(false);
    act(() => {
      window.dispatchEvent(new Event(DESKTOP_RECONCILE_EVENT));
      window.dispatchEvent(new Event('focus'));
    });
    app.advance(10_000);

    expect(app.sessions).toHaveLength(1);
    expect(app.sessions[0]).toMatchObject({
      sessionType: 'pomodoro',
      durationMinutes: 25,
      startedAt: iso(T0),
      endedAt: iso(T0 + 25 * MIN),
      categoryId: 'c1',
    });
    expect(app.alerts.notify).toHaveBeenCalledTimes(1);
    expect(app.alerts.notify).toHaveBeenCalledWith('Focus session complete', 'Your break is ready.', {
      allowWhenVisible: true,
    });
    expect(app.timer.pomodoroSession.status).toBe('focus_complete');
  });

  it('a foreground end does not force the notification through', () => {
    storeSettings({ workMinutes: 1 });
    storeFlag('focus-tracker:desktop-notifications', true);
    const app = mountTimer();
    app.run((t) => t.start());
    app.advance(61_000);
    expect(app.sessions).toHaveLength(1);
    expect(app.alerts.notify).toHaveBeenCalledTimes(1);
    expect(app.alerts.notify).toHaveBeenCalledWith(expect.any(String), expect.any(String), {
      allowWhenVisible: false,
    });
    expect(app.alerts.chime).toHaveBeenCalledWith('work-end');
  });

  it.each([
    { autoStartBreak: false, strict: false, running: false, pending: toShortBreak },
    { autoStartBreak: true, strict: false, running: true, pending: null },
    { autoStartBreak: true, strict: true, running: true, pending: null },
  ])(
    'a deadline passed while closed ends at start-up (auto start $autoStartBreak, strict $strict)',
    ({ autoStartBreak, strict, running, pending }) => {
      storeSettings({ workMinutes: 25, shortBreakMinutes: 5 });
      storeFlag('focus-tracker:auto-start-break', autoStartBreak);
      storeFlag('focus-tracker:desktop-notifications', true);
      const deadline = T0 - 30 * MIN;
      window.localStorage.setItem(
        storageKey('deepwork_timer_state'),
        JSON.stringify({
          mode: 'pomodoro',
          phase: 'work',
          isRunning: true,
          secondsLeft: 600,
          endsAt: deadline,
          phaseStartAt: deadline - 25 * MIN,
          pomodoroCycleActive: true,
          categoryId: 'c9',
          schemaVersion: 3,
        }),
      );
      const app = mountTimer({ strict });
      app.advance(1_000);

      expect(app.sessions).toHaveLength(1);
      expect(app.sessions[0]).toMatchObject({
        startedAt: iso(deadline - 25 * MIN),
        endedAt: iso(deadline),
        categoryId: 'c9',
      });
      expect(app.alerts.notify).toHaveBeenCalledWith(expect.any(String), expect.any(String), {
        allowWhenVisible: true,
      });
      expect(app.timer).toMatchObject({ phase: 'short_break', isRunning: running });
      expect(app.timer.pendingPhaseTransition).toEqual(pending);
      // A started break runs its full length from now, not from the old deadline.
      expect(app.timer.secondsLeft).toBe(running ? 5 * 60 - 1 : 5 * 60);
    },
  );

  it('a free count-up left running while closed includes the closed time', () => {
    window.localStorage.setItem(
      storageKey('deepwork_timer_state'),
      JSON.stringify({ mode: 'free', isRunning: true, phaseStartAt: T0 - 100_000, accumulatedSeconds: 30 }),
    );
    const app = mountTimer();
    expect(app.timer.secondsElapsed).toBe(130);
    app.advance(2_000);
    expect(app.timer).toMatchObject({ isRunning: true, secondsElapsed: 132, stopwatchDisplaySeconds: 132 });
  });
});

describe('ending a phase by hand', () => {
  it.each([
    { used: 9, recorded: [] },
    { used: 10, recorded: [10 / 60] },
  ])('skipping work after $used s records $recorded and still counts the phase', ({ used, recorded }) => {
    const app = mountTimer();
    app.run((t) => t.start());
    app.advance(used * 1000);
    app.run((t) => t.skipPhase());
    expect(app.sessions.map((s) => s.durationMinutes)).toEqual(recorded);
    expect(app.timer).toMatchObject({ workSessionsCompleted: 1, phase: 'short_break', isRunning: false });
    expect(app.timer.pendingPhaseTransition).toBeNull();
  });

  it('excludes a paused interval from the recorded span', () => {
    storeSettings({ workMinutes: 25 });
    const app = mountTimer();
    app.run((t) => t.start());
    app.advance(5 * MIN);
    app.run((t) => t.pause());
    app.advance(10 * MIN);
    expect(app.timer.secondsLeft).toBe(20 * 60);
    app.run((t) => t.start());
    app.advance(20 * MIN);
    expect(app.sessions).toHaveLength(1);
    expect(app.sessions[0]).toMatchObject({ startedAt: iso(T0 + 10 * MIN), endedAt: iso(T0 + 35 * MIN) });
  });

  it.each([
    { name: 'paused after one run', runs: [[10, 30]], exitAt: 35, start: 10 },
    { name: 'paused after two runs', runs: [[0, 10], [20, 30]], exitAt: 35, start: 10 },
    { name: 'running its second run', runs: [[0, 10], [20, 40]], exitAt: 30, start: 10 },
  ])('leaving a count-up $name dates it from the minutes actually run', ({ runs, exitAt, start }) => {
    const app = mountTimer();
    app.run((t) => t.switchMode('free'));
    let at = 0;
    for (const [from, to] of runs) {
      app.advance((from - at) * MIN);
      app.run((t) => t.start());
      const until = Math.min(to, exitAt);
      app.advance((until - from) * MIN);
      if (until === to) app.run((t) => t.pause());
      at = until;
    }
    app.advance((exitAt - at) * MIN);
    app.run((t) => t.exitSession());
    expect(app.sessions).toHaveLength(1);
    expect(app.sessions[0]).toMatchObject({
      sessionType: 'timer',
      durationMinutes: 20,
      startedAt: iso(T0 + start * MIN),
      endedAt: iso(T0 + exitAt * MIN),
      isManual: true,
    });
  });

  it('finishEarly in a count mode that never started does nothing', () => {
    const app = mountTimer();
    app.run((t) => t.switchMode('free'));
    app.run((t) => t.finishEarly());
    expect(app.recorder.record).not.toHaveBeenCalled();
    expect(app.alerts.chime).not.toHaveBeenCalled();
  });

  it('stopAndSaveStopwatch records the counted time and reports a failed insert', async () => {
    const services = fakeServices({ data: null, error: { message: 'down' } });
    const app = mountTimer({ services });
    app.run((t) => t.switchMode('free'));
    app.run((t) => t.start());
    app.advance(90_500);
    let result: unknown;
    await act(async () => {
      result = await app.timer.stopAndSaveStopwatch();
    });
    expect(result).toEqual({
      elapsedSeconds: 90,
      durationMinutes: 1.5,
      persisted: false,
      error: { message: 'down' },
    });
    expect(app.sessions[0]).toMatchObject({
      sessionType: 'timer',
      startedAt: iso(T0 + 500),
      endedAt: iso(T0 + 90_500),
    });
    expect(app.timer).toMatchObject({ isRunning: false, secondsElapsed: 0 });
  });
});

describe('starting and pausing', () => {
  it.each([
    { mode: 'free', begin: (t: TimerContextValue) => t.switchMode('free'), shown: 60 },
    { mode: 'countdown', begin: (t: TimerContextValue) => t.startFreeCountdown(10), shown: 540 },
    { mode: 'pomodoro', begin: () => {}, shown: 50 * 60 - 60 },
  ])('start while a $mode clock runs keeps the run going', ({ begin, shown }) => {
    const app = mountTimer();
    app.run(begin);
    app.run((t) => t.start());
    app.advance(30_500);
    app.run((t) => t.start());
    app.advance(29_500);
    const { mode, secondsLeft, stopwatchDisplaySeconds } = app.timer;
    expect(mode === 'pomodoro' ? secondsLeft : stopwatchDisplaySeconds).toBe(shown);
  });

  it.each([
    { mode: 'pomodoro', begin: () => {}, runMs: 2_500, shown: 50 * 60 - 25 },
    { mode: 'free', begin: (t: TimerContextValue) => t.switchMode('free'), runMs: 1_900, shown: 19 },
    { mode: 'countdown', begin: (t: TimerContextValue) => t.startFreeCountdown(1), runMs: 2_500, shown: 35 },
  ])('ten pauses of a $mode clock neither add nor lose time', ({ begin, runMs, shown }) => {
    const app = mountTimer();
    app.run(begin);
    for (let pair = 0; pair < 10; pair += 1) {
      app.run((t) => t.start());
      app.advance(runMs);
      app.run((t) => t.pause());
      app.advance(1_000);
    }
    const { mode, secondsLeft, stopwatchDisplaySeconds } = app.timer;
    expect(mode === 'pomodoro' ? secondsLeft : stopwatchDisplaySeconds).toBe(shown);
  });

  it('a Pomodoro paused a moment after its start counts as used, across a reload, and ends on time', () => {
    storeSettings({ workMinutes: 1 });
    const first = mountTimer();
    first.run((t) => t.start());
    first.advance(300);
    first.run((t) => t.pause());
    expect(first.timer).toMatchObject({ secondsLeft: 60, phaseUsed: true });
    expect(first.timer.pomodoroSession).toMatchObject({ status: 'focus_paused', primaryAction: 'resume' });
    first.view.unmount();

    const app = mountTimer();
    expect(app.timer.pomodoroSession.status).toBe('focus_paused');
    app.advance(10_000);
    app.run((t) => t.start());
    app.advance(59_699);
    expect(app.sessions).toHaveLength(0);
    app.advance(1);
    expect(app.sessions).toHaveLength(1);
    expect(app.sessions[0]).toMatchObject({ startedAt: iso(T0 + 10_000), endedAt: iso(T0 + 70_000) });
  });
});

describe('sequences', () => {
  it('the fourth work phase leads to a long break whose end completes the Pomodoro cycle', () => {
    storeSettings({ workMinutes: 1, shortBreakMinutes: 1, longBreakMinutes: 2, longBreakInterval: 4 });
    storeFlag('focus-tracker:auto-start-break', true);
    storeFlag('focus-tracker:auto-start-pomodoro', true);
    const app = mountTimer();
    app.run((t) => t.start());
    const phases: string[] = [];
    for (let minute = 0; minute < 8; minute += 1) {
      app.advance(MIN);
      phases.push(app.timer.phase);
    }
    expect(phases).toEqual([
      ...['short_break', 'work', 'short_break', 'work', 'short_break', 'work'],
      ...['long_break', 'long_break'],
    ]);
    app.advance(MIN);
    expect(app.sessions).toHaveLength(4);
    expect(app.timer.pomodoroCycleCompletion).toEqual({ completed: 4, total: 4, focusMinutes: 4 });
    expect(app.timer).toMatchObject({ isRunning: false, pomodoroCycleActive: false });
    expect(app.timer.pomodoroSession.status).toBe('cycle_complete');
    app.advance(5 * MIN);
    expect(app.sessions).toHaveLength(4);
    app.run((t) => t.dismissPomodoroCycleCompletion());
    expect(app.timer).toMatchObject({ workSessionsCompleted: 0, phase: 'work', secondsLeft: 60 });
    expect(app.timer.pomodoroSession.status).toBe('idle');
  });

  it.each([
    { name: 'a 170-minute plan', plan: 170, skipFirstAfter: null, focusMinutes: 170 },
    { name: 'four phases, the first skipped after 90 s', plan: null, skipFirstAfter: 90, focusMinutes: 151.5 },
  ])('the completed cycle shows the focus minutes recorded: $name', ({ plan, skipFirstAfter, focusMinutes }) => {
    storeFlag('focus-tracker:auto-start-break', true);
    storeFlag('focus-tracker:auto-start-pomodoro', true);
    const app = mountTimer();
    if (plan !== null) app.run((t) => t.loadPomodoroQueue(buildPomodoroQueue(plan, t.settings), 't1', 'Plan'));
    app.run((t) => t.start());
    if (skipFirstAfter !== null) {
      app.advance(skipFirstAfter * 1000);
      app.run((t) => t.skipPhase());
      app.run((t) => t.start());
    }
    for (let minute = 0; minute < 400 && !app.timer.pomodoroCycleCompletion; minute += 1) app.advance(MIN);
    const recorded = app.sessions.reduce((sum, s) => sum + s.durationMinutes, 0);
    expect(recorded).toBeCloseTo(focusMinutes);
    expect(app.timer.pomodoroCycleCompletion).toEqual({ completed: 4, total: 4, focusMinutes });
  });

  it('a countdown started over a completed Pomodoro cycle is not covered by its completion', () => {
    storeSettings({ workMinutes: 1, shortBreakMinutes: 1, longBreakMinutes: 1, longBreakInterval: 2 });
    storeFlag('focus-tracker:auto-start-break', true);
    storeFlag('focus-tracker:auto-start-pomodoro', true);
    const app = mountTimer();
    app.run((t) => t.start());
    app.advance(4 * MIN);
    expect(app.timer.pomodoroCycleCompletion).not.toBeNull();
    app.run((t) => t.startFreeCountdown(10, { autoStart: true }));
    expect(app.timer).toMatchObject({ mode: 'stopwatch', isRunning: true, pomodoroCycleCompletion: null });
  });

  it('a 70-minute plan runs 50, 10, 20 and reports 70 planned minutes', () => {
    storeFlag('focus-tracker:auto-start-break', true);
    storeFlag('focus-tracker:auto-start-pomodoro', true);
    const app = mountTimer();
    const queue = buildPomodoroQueue(70, app.timer.settings);
    expect(queue).toEqual([
      { phase: 'work', minutes: 50 },
      { phase: 'short_break', minutes: 10 },
      { phase: 'work', minutes: 20 },
    ]);
    app.run((t) => t.loadPomodoroQueue(queue, 't1', 'Essay'));
    expect(app.timer.pomodoroSession).toMatchObject({ currentSession: 1, totalSessions: 2 });
    app.run((t) => t.start());
    app.advance(80 * MIN);
    expect(app.sessions.map((s) => s.durationMinutes)).toEqual([50, 20]);
    expect(app.timer.queueCompletion).toEqual({
      taskId: 't1',
      taskTitle: 'Essay',
      minutes: 70,
      categoryId: null,
      completionReason: 'elapsed',
    });
    expect(app.timer).toMatchObject({ pomodoroQueue: null, phase: 'short_break', isRunning: true });
  });

  it('a countdown ends once with its target recorded and a session completion that survives a reload', () => {
    const app = mountTimer({ categories: [category('c1', 'Reading')] });
    app.run((t) => t.startFreeCountdown(1, { autoStart: true, taskTitle: 'Chapter' }));
    jumpClock(2 * MIN);
    act(() => {
      window.dispatchEvent(new Event(DESKTOP_RECONCILE_EVENT));
    });
    app.advance(5_000);
    expect(app.sessions).toHaveLength(1);
    expect(app.sessions[0]).toMatchObject({
      sessionType: 'timer',
      durationMinutes: 1,
      endedAt: iso(T0 + MIN),
    });
    expect(app.timer.sessionCompletion).toEqual({
      origin: 'stopwatch',
      seconds: 60,
      taskTitle: 'Chapter',
      categoryId: 'c1',
    });
    expect(app.timer).toMatchObject({ isRunning: false, freeCountdownTarget: null, secondsElapsed: 0 });
    const shown = app.timer.sessionCompletion;
    app.view.unmount();
    expect(mountTimer().timer).toMatchObject({ mode: 'stopwatch', sessionCompletion: shown });
  });
});

describe('categories and storage', () => {
  it.each([
    { last: 'c3', expected: 'c3' },
    { last: 'gone', expected: 'c2' },
  ])('selects a fallback category when the list arrives (last saved $last)', ({ last, expected }) => {
    window.localStorage.setItem(storageKey('focus_last_category'), last);
    const app = mountTimer({
      categories: [category('c1', 'Work'), category('c2', '  Studying '), category('c3', 'Reading')],
    });
    expect(app.timer.categoryId).toBe(expected);
    expect(window.localStorage.getItem(storageKey('focus_last_category'))).toBe(expected);
  });

  it('writes the run record on changes of shape, not on ticks', () => {
    const app = mountTimer();
    app.run((t) => t.start());
    const written = savedRecord();
    expect(written).toMatchObject({
      isRunning: true,
      schemaVersion: 3,
      endsAt: T0 + 50 * MIN,
      phaseStartAt: T0,
    });
    app.advance(30_000);
    expect(savedRecord().savedAt).toBe(written.savedAt);
    app.run((t) => t.pause());
    expect(savedRecord()).toMatchObject({ isRunning: false, secondsLeft: 50 * 60 - 30, endsAt: null });
  });

  it('keeps the settings per user and applies a change to a stopped phase', () => {
    const app = mountTimer();
    app.run((t) => t.setSettings((s) => ({ ...s, workMinutes: 45 })));
    const stored = window.localStorage.getItem(storageKey('focus-tracker:pomodoro-settings'));
    expect(JSON.parse(stored ?? '{}')).toMatchObject({ workMinutes: 45 });
    expect(window.localStorage.getItem('focus-tracker:pomodoro-settings')).toBeNull();
    expect(app.timer.secondsLeft).toBe(45 * 60);
  });
});

describe('readers', () => {
  it('a running clock re-renders clock readers once a second and leaves the others alone', () => {
    const renders = { status: 0, clock: 0, shell: 0 };
    let shell = { active: false, running: false };
    function StatusReader() {
      useTimerStatus();
      renders.status += 1;
      return null;
    }
    function ClockReader() {
      useTimerClock();
      renders.clock += 1;
      return null;
    }
    function ShellReader() {
      shell = useShellTimerState();
      renders.shell += 1;
      return null;
    }
    const app = mountTimer({
      children: (
        <>
          <StatusReader />
          <ClockReader />
          <TimerShellBridge>
            <ShellReader />
          </TimerShellBridge>
        </>
      ),
    });
    app.run((t) => t.start());
    expect(shell).toMatchObject({ active: true, running: true });
    app.advance(1_000); // the first second marks the phase as used: one change of shape
    const before = { ...renders };
    for (let tick = 0; tick < 40; tick += 1) app.advance(250);
    expect(renders.clock - before.clock).toBe(10);
    expect(renders.status).toBe(before.status);
    expect(renders.shell).toBe(before.shell);
  });

  it('a hidden page follows the clock only in 10-second steps, and every second again once shown', () => {
    const shown: number[] = [];
    function ClockReader() {
      shown.push(useTimerClock().secondsLeft);
      return null;
    }
    storeSettings({ workMinutes: 25 });
    const app = mountTimer({ children: <ClockReader /> });
    app.run((t) => t.start());
    app.advance(3_000);
    setPageHidden(true);
    app.advance(1_000); // the tick armed while visible
    shown.length = 0;
    for (let second = 0; second < 30; second += 1) app.advance(1_000);
    expect(shown).toEqual([25 * 60 - 10, 25 * 60 - 20, 25 * 60 - 30]);
    app.advance(2_000);
    setPageHidden(false);
    expect(shown.at(-1)).toBe(25 * 60 - 36);
    shown.length = 0;
    for (let second = 0; second < 3; second += 1) app.advance(1_000);
    expect(shown).toEqual([25 * 60 - 37, 25 * 60 - 38, 25 * 60 - 39]);
  });

  it('work done while a study cycle is registered is filed as "cycle" and shows no transition', () => {
    storeSettings({ workMinutes: 1 });
    const app = mountTimer();
    const cycle = {
      cycleId: 'cy1',
      name: 'Exams',
      items: [{ label: 'Math', item_type: 'subject', duration_minutes: 50 }],
      index: 0,
      secondsLeft: 3000,
      isRunning: false,
      start: vi.fn(),
      pause: vi.fn(),
      skip: vi.fn(),
      exit: vi.fn(),
    };
    app.run((t) => t.setActiveCycle(cycle));
    app.run((t) => t.start());
    app.advance(61_000);
    expect(app.sessions[0]).toMatchObject({ sessionType: 'cycle', cycleId: 'cy1' });
    expect(app.timer).toMatchObject({ pendingPhaseTransition: null, phase: 'short_break' });
  });

  it('summarises a running focus phase for the desktop in the current language', () => {
    let summary: ReturnType<typeof useDesktopSummary> | null = null;
    function SummaryReader() {
      summary = useDesktopSummary();
      return null;
    }
    const app = mountTimer({ categories: [category('c1', 'studying')], children: <SummaryReader /> });
    app.run((t) => t.start());
    app.advance(15_000);
    expect(summary).toMatchObject({
      active: true,
      running: true,
      shownSeconds: 50 * 60 - 15,
      status: 'Focus',
      context: 'Studying',
      trayStatus: 'Focus — 49:40',
      stage: '1/4',
      totalSeconds: 3000,
      clockDirection: 'down',
    });
  });
});
