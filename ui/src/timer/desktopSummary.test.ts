import { describe, expect, it } from 'vitest';
import type { ActiveStudyCycle } from '../contexts/timer/timerTypes';
import {
  clockCapture,
  desktopSummary,
  hostClockKey,
  miniTimerLabels,
  nextSessionKeyBook,
  sessionKey,
  type SummaryInput,
} from './desktopSummary';

const t = (key: string) => `<${key}>`;
const names: Record<string, string> = { c1: 'Deep Work' };
const categoryName = (id: string) => names[id] ?? null;

const idle: SummaryInput = {
  mode: 'pomodoro',
  phase: 'work',
  isRunning: false,
  secondsLeft: 1500,
  stopwatchDisplaySeconds: 0,
  freeCountdownTarget: null,
  phaseSeconds: 1500,
  activeCycle: null,
  hasTimerSession: false,
  pomodoroVisible: false,
  currentSession: 1,
  totalSessions: 4,
  activeTaskTitle: null,
  categoryId: null,
};

const cycle: ActiveStudyCycle = {
  cycleId: 'cy',
  name: 'Exam week',
  items: [
    { label: 'Calculus', item_type: 'subject', duration_minutes: 50 },
    { label: 'Rest', item_type: 'short_break', duration_minutes: 10 },
  ],
  index: 1,
  secondsLeft: 123,
  isRunning: true,
  start: () => {},
  pause: () => {},
  skip: () => {},
  exit: () => {},
};

describe('desktop summary', () => {
  it.each([
    {
      name: 'no session',
      input: { categoryId: 'c1' },
      out: {
        active: false,
        status: '<desktop.miniTimerIdle>',
        trayStatus: '<desktop.trayIdle>',
        canSkip: false,
        clockDirection: 'down',
        stage: '1/4',
        context: 'Deep Work',
      },
    },
    {
      name: 'running Pomodoro work, tray clock on 10-second steps',
      input: {
        hasTimerSession: true,
        pomodoroVisible: true,
        isRunning: true,
        secondsLeft: 1499,
        activeTaskTitle: 'Essay',
        categoryId: 'c1',
      },
      out: {
        running: true,
        shownSeconds: 1499,
        status: '<timer.phaseFocus>',
        trayStatus: '<desktop.trayFocus> — 24:50',
        context: 'Essay',
        canSkip: true,
        totalSeconds: 1500,
        isBreak: false,
      },
    },
    {
      name: 'paused long break with one session in total',
      input: {
        hasTimerSession: true,
        pomodoroVisible: true,
        phase: 'long_break' as const,
        secondsLeft: 9,
        totalSessions: 1,
      },
      out: {
        running: false,
        status: '<desktop.trayPaused>',
        trayStatus: '<desktop.trayPaused> — 00:00',
        stage: null,
        isBreak: true,
        context: '<timer.phaseLongBreak>',
      },
    },
    {
      name: 'running short break',
      input: {
        hasTimerSession: true,
        pomodoroVisible: true,
        isRunning: true,
        phase: 'short_break' as const,
        secondsLeft: 300,
      },
      out: { status: '<timer.phaseShortBreak>', trayStatus: '<desktop.trayBreak> — 05:00' },
    },
    {
      name: 'free count-up',
      input: {
        mode: 'free' as const,
        hasTimerSession: true,
        isRunning: true,
        stopwatchDisplaySeconds: 3725,
        categoryId: 'gone',
      },
      out: {
        clockDirection: 'up',
        status: '<timer.freeMode>',
        trayStatus: '<timer.freeMode> — 1:02:00',
        totalSeconds: 0,
        stage: null,
        canSkip: false,
        context: null,
      },
    },
    {
      name: 'stopwatch countdown',
      input: {
        mode: 'stopwatch' as const,
        hasTimerSession: true,
        isRunning: true,
        freeCountdownTarget: 600,
        stopwatchDisplaySeconds: 420,
      },
      out: {
        clockDirection: 'down',
        status: '<timer.timerMode>',
        trayStatus: '<desktop.trayFocus> — 07:00',
        totalSeconds: 600,
        shownSeconds: 420,
      },
    },
    {
      name: 'open study-cycle step takes precedence',
      input: { activeCycle: cycle, hasTimerSession: true, mode: 'free' as const, activeTaskTitle: 'Essay' },
      out: {
        running: true,
        shownSeconds: 123,
        isBreak: true,
        clockDirection: 'down',
        totalSeconds: 600,
        canSkip: true,
        stage: '2/2',
        status: 'Rest',
        context: 'Exam week',
        trayStatus: 'Rest — 02:00',
      },
    },
  ])('$name', ({ input, out }) => {
    expect(desktopSummary({ ...idle, ...input }, t, categoryName)).toMatchObject(out);
  });

  it('the host clock key changes at the 10-second steps and the taskbar percents of the shown clock only', () => {
    // Pairs of clocks a second apart: same key (no new summary) or a new one (the host hears of it).
    const cases: { name: string; a: Partial<SummaryInput>; b: Partial<SummaryInput>; same: boolean }[] = [
      { name: 'inside a step of a long phase', a: { secondsLeft: 1499 }, b: { secondsLeft: 1498 }, same: true },
      { name: 'a 10-second step', a: { secondsLeft: 1490 }, b: { secondsLeft: 1489 }, same: false },
      // 1,478 s left of 1,500 is 1.47 % done (shown 1 %), 1,477 is 1.53 % (2 %); both in the step 1,470–1,479.
      { name: 'a taskbar percent inside a step', a: { secondsLeft: 1478 }, b: { secondsLeft: 1477 }, same: false },
      {
        name: 'a minute-long phase moves the taskbar most seconds',
        a: { secondsLeft: 55, phaseSeconds: 60 },
        b: { secondsLeft: 54, phaseSeconds: 60 },
        same: false,
      },
      {
        name: 'a count-up clock has no percent',
        a: { mode: 'stopwatch', stopwatchDisplaySeconds: 11 },
        b: { mode: 'stopwatch', stopwatchDisplaySeconds: 12 },
        same: true,
      },
      {
        name: 'a cycle step shows its own clock',
        a: { activeCycle: cycle, secondsLeft: 1499 },
        b: { activeCycle: { ...cycle, secondsLeft: 119 }, secondsLeft: 1499 },
        same: false,
      },
    ];
    for (const { name, a, b, same } of cases) {
      expect(hostClockKey({ ...idle, ...a }) === hostClockKey({ ...idle, ...b }), name).toBe(same);
    }
  });

  it('a snapshot carries a deadline only while counting down', () => {
    expect(clockCapture({ shownSeconds: 90, running: true, clockDirection: 'down' }, 1_000)).toEqual({
      displaySeconds: 90,
      capturedAt: 1_000,
      deadlineAt: 91_000,
    });
    expect(clockCapture({ shownSeconds: 90, running: true, clockDirection: 'up' }, 1_000).deadlineAt).toBeNull();
    expect(clockCapture({ shownSeconds: -4, running: false, clockDirection: 'down' }, 1_000)).toMatchObject({
      displaySeconds: 0,
      deadlineAt: null,
    });
  });

  it('the session key grows each time a session becomes active and restarts for another user', () => {
    const steps: [string | null, boolean][] = [
      ['u1', false],
      ['u1', true],
      ['u1', true],
      ['u1', false],
      ['u1', true],
      ['u2', true],
      [null, false],
    ];
    let book = null;
    const keys: string[] = [];
    for (const [user, active] of steps) {
      book = nextSessionKeyBook(book, user, active);
      keys.push(sessionKey(book));
    }
    expect(keys).toEqual(['u1:0', 'u1:1', 'u1:1', 'u1:1', 'u1:2', 'u2:1', 'signed-out:0']);
  });

  it('labels the mini timer buttons in the current language', () => {
    expect(miniTimerLabels(t)).toEqual({
      idle: '<desktop.miniTimerIdle>',
      pause: '<timer.pause>',
      resume: '<timer.continue>',
      skip: '<desktop.miniTimerSkip>',
      hide: '<desktop.miniTimerHide>',
    });
  });
});
