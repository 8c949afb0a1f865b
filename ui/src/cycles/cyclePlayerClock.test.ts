import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeServices } from '../contexts/timer/timerHarness';
import { browserEnvironment } from '../timer/timerEngine';
import { createUserStorage } from '../timer/timerStorage';
import { CyclePlayerClock, type PlayerCycle, type PlayerStep } from './cyclePlayerClock';

const RECORD_KEY = 'deepwork_cycle_state:user:u1';
const T0 = Date.parse('2026-03-02T09:00:00.000Z');

const subject = (label: string, minutes: number): PlayerStep => ({
  label,
  item_type: 'subject',
  duration_minutes: minutes,
  category_id: `cat-${label}`,
});
const rest = (label: string, minutes: number, type = 'short_break'): PlayerStep => ({
  label,
  item_type: type,
  duration_minutes: minutes,
  category_id: null,
});

const EXAM: PlayerCycle = {
  id: 'cycle-1',
  name: 'Exam week',
  steps: [subject('Calculus', 50), rest('Short', 10), subject('Physics', 50), rest('Long', 20, 'long_break'), subject('History', 1)],
};

let services: ReturnType<typeof fakeServices>;
let hidden = false;
const opened: CyclePlayerClock[] = [];

function open(startIndex: number | null = null, notificationsEnabled = true, cycle = EXAM) {
  const env = { ...browserEnvironment(createUserStorage('u1')), isDocumentHidden: () => hidden, hasWindowFocus: () => !hidden };
  const clock = new CyclePlayerClock(cycle, startIndex, env, {
    recorder: services.recorder,
    alerts: services.alerts,
    translate: (key, vars) => (vars ? `${key} ${JSON.stringify(vars)}` : key),
    categories: [{ id: 'first-category' }],
    notificationsEnabled,
  });
  clock.activate();
  opened.push(clock);
  return clock;
}

/** A reload: the page goes away (the player is torn down) and opens again. */
function reload(clock: CyclePlayerClock) {
  clock.dispose();
  return open();
}

const saved = () => JSON.parse(window.localStorage.getItem(RECORD_KEY) ?? 'null');
const minutesRecorded = () => services.sessions.map((s) => s.durationMinutes);

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
  services = fakeServices();
  hidden = false;
});
afterEach(() => {
  opened.splice(0).forEach((clock) => clock.dispose());
  vi.useRealTimers();
});

describe('study-cycle player clock', () => {
  it('opened at step 3 of 5 counts steps 1 and 2 as done without recording them, and finishes after step 5', () => {
    const clock = open(2);
    expect(clock.getState()).toMatchObject({ index: 2, completed: [0, 1], secondsLeft: 3000, isRunning: false });
    expect(services.sessions).toEqual([]);

    clock.start();
    vi.advanceTimersByTime(60_000);
    clock.skip(); // Physics, one minute in
    expect(clock.getState().card).toEqual({ completedLabel: 'Physics', nextLabel: 'Long', nextMinutes: 20, nextType: 'long_break' });
    clock.skip(); // the long break, never started
    clock.start();
    vi.advanceTimersByTime(60_000); // History runs out by itself

    expect(clock.getState()).toMatchObject({ index: 4, completed: [0, 1, 2, 3, 4], finished: true, isRunning: false });
    expect(minutesRecorded()).toEqual([1, 1]);
    expect(services.sessions[1]).toMatchObject({
      sessionType: 'cycle',
      categoryId: 'cat-History',
      cycleId: 'cycle-1',
      startedAt: new Date(T0 + 60_000).toISOString(),
      endedAt: new Date(T0 + 120_000).toISOString(),
    });
    expect(services.alerts.chime).toHaveBeenCalledTimes(3);
    expect(saved()).toBeNull();
  });

  it.each([
    [5, []],
    [6, [0.1]],
  ])('a subject step completed after %i s records %j minutes', (seconds, expected) => {
    const clock = open();
    clock.start();
    vi.advanceTimersByTime(seconds * 1000);
    clock.skip();
    expect(minutesRecorded()).toEqual(expected);
  });

  it('completing a paused, never-started step records nothing but marks it completed', () => {
    const clock = open();
    clock.skip();
    expect(services.sessions).toEqual([]);
    expect(clock.getState()).toMatchObject({ index: 1, completed: [0], isRunning: false });
    expect(services.alerts.notify).not.toHaveBeenCalled();
  });

  it('a subject without category is filed under the first category', () => {
    const clock = open(null, true, { id: 'c2', name: 'Loose', steps: [{ ...subject('Art', 1), category_id: null }] });
    clock.start();
    vi.advanceTimersByTime(60_000);
    expect(services.sessions.map((s) => s.categoryId)).toEqual(['first-category']);
  });

  it('a reload mid-step resumes from the saved deadline; a paused step comes back with its saved seconds', () => {
    let clock = open();
    clock.start();
    vi.advanceTimersByTime(20_400);
    // Written once per elapsed second: the record is never more than a second behind.
    expect(saved()).toMatchObject({ cycleId: 'cycle-1', currentStepIndex: 0, isRunning: true, secondsLeft: 2980, schemaVersion: 2 });

    clock = reload(clock);
    expect(clock.getState()).toMatchObject({ index: 0, isRunning: true, secondsLeft: 2980 });
    vi.advanceTimersByTime(10_000);
    expect(clock.getState().secondsLeft).toBe(2970);
    clock.pause();
    vi.advanceTimersByTime(3_600_000); // an hour away while paused

    clock = reload(clock);
    expect(clock.getState()).toMatchObject({ index: 0, isRunning: false, secondsLeft: 2970 });
    clock.start();
    vi.advanceTimersByTime(2970 * 1000);
    // The whole step is one session starting where the time used began, without the paused hour.
    expect(minutesRecorded()).toEqual([50]);
    // 30.4 s run, an hour paused, then the remaining 2,970 s.
    expect(services.sessions[0]).toMatchObject({
      startedAt: new Date(T0 + 3_600_400).toISOString(),
      endedAt: new Date(T0 + 6_600_400).toISOString(),
    });
  });

  it('a deadline that passed while the app was closed completes the step at opening and allows the notification', () => {
    let clock = open();
    clock.start();
    vi.advanceTimersByTime(1000);
    clock.dispose();
    vi.setSystemTime(T0 + 4 * 3600_000); // long after the 50 minutes

    clock = open();
    expect(clock.getState()).toMatchObject({ index: 1, completed: [0], isRunning: false });
    expect(minutesRecorded()).toEqual([50]);
    expect(services.alerts.notify).toHaveBeenCalledWith(
      'notifications.cycleStepCompleteTitle',
      'notifications.cycleStepCompleteBody {"label":"Calculus"}',
      { allowWhenVisible: true },
    );
  });

  it('completes each step once, whoever notices the deadline first', () => {
    const clock = open();
    clock.start();
    vi.advanceTimersByTime(3000 * 1000);
    window.dispatchEvent(new Event('focus'));
    clock.tick();
    clock.skip(); // now the break: never started, nothing to record
    expect(minutesRecorded()).toEqual([50]);
    expect(clock.getState().completed).toEqual([0, 1]);
  });

  it('with auto-advance on, the next step starts by itself without the card, and the choice is kept', () => {
    const clock = open();
    clock.setAutoAdvance(true);
    clock.start();
    vi.advanceTimersByTime(3000 * 1000);
    expect(clock.getState()).toMatchObject({ index: 1, isRunning: true, card: null });
    vi.advanceTimersByTime(600 * 1000);
    expect(clock.getState()).toMatchObject({ index: 2, isRunning: true, completed: [0, 1] });
    expect(window.localStorage.getItem('deepwork_cycle_auto_advance_v1:user:u1')).toBe('true');
  });

  it('jump and reset stop the clock and save the reduced record', () => {
    const clock = open();
    clock.start();
    vi.advanceTimersByTime(5000);
    clock.jump(3);
    expect(clock.getState()).toMatchObject({ index: 3, secondsLeft: 1200, completed: [], isRunning: false });
    expect(saved()).toEqual({ cycleId: 'cycle-1', currentStepIndex: 3, secondsLeft: 1200, completedIndexes: [], savedAt: T0 + 5000 });
    clock.jump(3);
    clock.jump(9);
    expect(clock.getState().index).toBe(3);
    clock.skip();
    clock.reset();
    expect(clock.getState()).toMatchObject({ index: 0, completed: [], secondsLeft: 3000, card: null });
    expect(saved()).toMatchObject({ currentStepIndex: 0, completedIndexes: [] });
    expect(services.sessions).toEqual([]);
  });
});
