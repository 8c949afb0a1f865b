import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../desktop/testing/fakeHost';
import type { ActiveStudyCycle } from '../timer/timerTypes';
import { category, mountTimer, storageKey } from '../timer/timerHarness';
import { DesktopRuntimeProvider, STARTUP_STATE_NOT_APPLIED } from './DesktopRuntimeProvider';
import { useDesktopRuntime, type DesktopRuntimeValue } from './desktopRuntimeContext';

vi.mock('../../entry/runtimeKind', () => ({ isDesktop: () => true, isWeb: () => false, runtimeKind: () => 'desktop' }));
vi.mock('../auth/AuthContext', () => ({ useAuth: () => ({ user: { id: 'u1' } }) }));
vi.mock('../ThemeContext', () => ({ useTheme: () => ({ theme: 'forest' }) }));

const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);

const runtime: { value: DesktopRuntimeValue | null } = { value: null };
function RuntimeProbe() {
  runtime.value = useDesktopRuntime();
  return null;
}

function mountDesktop(handlers: Parameters<typeof installFakeHost>[0] = {}) {
  window.localStorage.setItem(storageKey('focus-tracker:pomodoro-settings'), JSON.stringify({ workMinutes: 25 }));
  const host = installFakeHost(handlers);
  const app = mountTimer({
    categories: [category('c1', 'Work')],
    children: (
      <DesktopRuntimeProvider>
        <RuntimeProbe />
      </DesktopRuntimeProvider>
    ),
  });
  return { host, app };
}

/** Moves the clock second by second, as a running page sees it. */
function runFor(app: ReturnType<typeof mountTimer>, ms: number) {
  for (let elapsed = 0; elapsed < ms; elapsed += 1000) app.advance(1000);
}

/** Lets pending promises (host answers) settle. */
async function settle() {
  await act(async () => {
    await Promise.resolve();
    await Promise.resolve();
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
  vi.spyOn(document, 'hasFocus').mockReturnValue(true);
  window.localStorage.clear();
  runtime.value = null;
});

afterEach(() => {
  delete window.__VELTUMO__;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('pushing the timer to the host', () => {
  it('sends the mini timer and the tray once per 10 s of a running clock, and at once on a pause', () => {
    const { host, app } = mountDesktop();
    app.run((t) => t.start());
    const before = { sync: host.callsOf('sync_mini_timer').length, tray: host.callsOf('update_tray_summary').length };

    runFor(app, 60_000);
    expect(host.callsOf('sync_mini_timer').length - before.sync).toBe(6);
    expect(host.callsOf('update_tray_summary').length - before.tray).toBe(6);

    runFor(app, 3_000);
    const beforePause = { sync: host.callsOf('sync_mini_timer').length, tray: host.callsOf('update_tray_summary').length };
    app.run((t) => t.pause());
    expect(host.callsOf('sync_mini_timer').length - beforePause.sync).toBe(1);
    expect(host.callsOf('update_tray_summary').length - beforePause.tray).toBe(1);

    const running = host.callsOf('sync_mini_timer')[before.sync + 5] as { sync: Record<string, any> };
    // The sixth push came when the clock reached 24:09 (51 s after the start).
    expect(running.sync).toMatchObject({ mode: 'focus', alwaysOnTop: true });
    expect(running.sync.snapshot).toMatchObject({
      authenticated: true,
      ownerId: 'u1',
      sessionKey: 'u1:1',
      active: true,
      running: true,
      canSkip: true,
      displaySeconds: 25 * 60 - 51,
      capturedAt: T0 + 51_000,
      deadlineAt: T0 + 25 * 60_000,
      clockDirection: 'down',
      theme: 'forest',
      language: 'en',
      labels: { idle: 'Ready', pause: 'Pause', resume: 'Continue', skip: 'Skip', hide: 'Hide' },
    });
    const paused = host.callsOf('sync_mini_timer').at(-1) as { sync: Record<string, any> };
    expect(paused.sync.snapshot).toMatchObject({ running: false, displaySeconds: 25 * 60 - 63, deadlineAt: null });
    expect(host.callsOf('update_tray_summary').at(-1)).toEqual({
      summary: { status: 'Paused — 23:50', active: true, running: false, canSkip: true, language: 'en' },
    });
  });

  it('shows the taskbar progress of the phase, paused style when paused, and clears it on stop', () => {
    const { host, app } = mountDesktop();
    app.run((t) => t.start());
    runFor(app, 5 * 60_000);
    app.run((t) => t.pause());
    const taskbar = host.callsOf('sync_taskbar_progress');
    expect(taskbar[0]).toEqual({ update: { state: 'none', progress: null } });
    expect(taskbar).toContainEqual({ update: { state: 'normal', progress: 0 } });
    expect(taskbar).toContainEqual({ update: { state: 'normal', progress: 20 } });
    expect(taskbar.at(-1)).toEqual({ update: { state: 'paused', progress: 20 } });
    // One message per whole percent, not per second.
    expect(taskbar.length).toBeLessThanOrEqual(23);

    app.view.unmount();
    expect(host.callsOf('sync_taskbar_progress').at(-1)).toEqual({ update: { state: 'none', progress: null } });
    expect(host.callsOf('clear_mini_timer_owner')).toEqual([{ ownerId: 'u1' }]);
  });

  it('pushes keep-running, the mini timer mode and the language, and the mode inside every sync', () => {
    const { host } = mountDesktop();
    expect(host.callsOf('sync_desktop_preferences')).toEqual([
      { preferences: { keepRunningInTray: true, miniTimerMode: 'focus', miniTimerAlwaysOnTop: true, language: 'en' } },
    ]);
    act(() => runtime.value?.setMiniTimerMode('always'));
    expect(host.callsOf('sync_desktop_preferences').at(-1)).toMatchObject({ preferences: { miniTimerMode: 'always' } });
    expect((host.callsOf('sync_mini_timer').at(-1) as { sync: { mode: string } }).sync.mode).toBe('always');
    expect(JSON.parse(window.localStorage.getItem('veltumo:desktop-preferences:v1') ?? '{}')).toMatchObject({
      miniTimerMode: 'always',
    });
  });
});

describe('host events', () => {
  it('turns tray and shortcut presses into engine actions', () => {
    const { host, app } = mountDesktop();
    host.emit('veltumo://global-shortcut', 'toggle-timer');
    expect(host.callsOf('show_main_window')).toHaveLength(1); // no session yet

    app.run((t) => t.start());
    host.emit('veltumo://tray-command', 'pause');
    expect(app.timer.isRunning).toBe(false);
    host.emit('veltumo://tray-command', 'resume');
    expect(app.timer.isRunning).toBe(true);
    host.emit('veltumo://global-shortcut', 'toggle-timer');
    expect(app.timer.isRunning).toBe(false);
    host.emit('veltumo://tray-command', 'skip');
    expect(app.timer.phase).toBe('short_break');
    host.emit('veltumo://tray-command', 'hide');
    expect(app.timer.phase).toBe('short_break');
  });

  /** A registered study cycle whose first subject runs with 50 minutes left. */
  const runningCycle = (): ActiveStudyCycle => ({
    cycleId: 'cy1',
    name: 'Exam week',
    items: [{ id: 's1', item_type: 'subject', label: 'Calculus', duration_minutes: 50 }],
    index: 0,
    secondsLeft: 3000,
    isRunning: true,
    start: vi.fn(),
    pause: vi.fn(),
    skip: vi.fn(),
    exit: vi.fn(),
  });

  it('skips the open study-cycle step instead of the Pomodoro phase', () => {
    const { host, app } = mountDesktop();
    const cycle = runningCycle();
    app.run((t) => t.start());
    app.run((t) => t.setActiveCycle(cycle));
    host.emit('veltumo://tray-command', 'skip');
    expect(cycle.skip).toHaveBeenCalledTimes(1);
    expect(app.timer.phase).toBe('work');
  });

  it("follows a running study-cycle step's published seconds on the same 10-second steps", () => {
    const { host, app } = mountDesktop();
    const cycle = runningCycle();
    app.run((t) => t.setActiveCycle(cycle));
    const before = host.callsOf('sync_mini_timer').length;
    for (let seconds = 2999; seconds >= 2980; seconds -= 1) app.run((t) => t.setActiveCycleSeconds(seconds));
    const shown = host
      .callsOf('sync_mini_timer')
      .slice(before)
      .map((call) => (call as { sync: { snapshot: { displaySeconds: number } } }).sync.snapshot.displaySeconds);
    expect(shown).toEqual([2999, 2989]);
  });

  it('completes a countdown whose deadline passed while the machine slept when the host reports the wake-up', () => {
    const { host, app } = mountDesktop();
    app.run((t) => t.startFreeCountdown(1, { autoStart: true }));
    vi.setSystemTime(T0 + 5 * 60_000); // asleep: no timer fired
    host.emit('veltumo://runtime-resumed', null);
    expect(app.sessions).toHaveLength(1);
    expect(app.sessions[0]).toMatchObject({ sessionType: 'timer', durationMinutes: 1 });
  });
});

describe('desktop preferences with the host', () => {
  it('copies the host-owned preferences and the registration error when it starts', async () => {
    mountDesktop({
      get_desktop_system_settings: () => ({
        launchAtStartup: true,
        startMinimized: true,
        shortcuts: { toggleTimer: 'Ctrl+Alt+P', openVeltumo: 'Ctrl+Alt+S', toggleMiniTimer: 'Ctrl+Alt+M' },
        shortcutError: 'Ctrl+Alt+P is held by another program',
      }),
    });
    await settle();
    expect(runtime.value).toMatchObject({
      launchAtStartup: true,
      startMinimized: true,
      globalShortcuts: { toggleTimer: 'Ctrl+Alt+P' },
      shortcutRegistrationError: 'Ctrl+Alt+P is held by another program',
    });
  });

  it('shows a failed start-up query as the registration error and keeps the cached values', async () => {
    mountDesktop({
      get_desktop_system_settings: () => Promise.reject('autostart entry unreadable'),
    });
    await settle();
    expect(runtime.value).toMatchObject({ launchAtStartup: false, shortcutRegistrationError: 'autostart entry unreadable' });
  });

  it.each([
    { answer: () => true, expected: { error: null }, stored: true },
    { answer: () => false, expected: { error: STARTUP_STATE_NOT_APPLIED }, stored: false },
    {
      answer: () => Promise.reject('autostart folder is read-only'),
      expected: { error: 'autostart folder is read-only' },
      stored: false,
    },
  ])('launch at startup answered $expected.error', async ({ answer, expected, stored }) => {
    mountDesktop({ set_launch_at_startup: answer });
    await settle();
    let result: unknown;
    await act(async () => {
      result = await runtime.value?.setLaunchAtStartup(true);
    });
    expect(result).toEqual(expected);
    expect(runtime.value?.launchAtStartup).toBe(stored);
  });

  it.each([
    { member: 'openVeltumo', accelerator: 'Ctrl+Alt+M', error: 'conflict', why: 'the same as another global shortcut' },
    { member: 'openVeltumo', accelerator: 'ctrl+alt+space', error: 'conflict', why: 'the same ignoring case' },
    { member: 'toggleTimer', accelerator: 'Alt+P', error: 'conflict', why: 'an in-app binding' },
    { member: 'toggleTimer', accelerator: 'Space', error: 'invalid', why: 'without a modifier' },
  ] as const)('refuses $accelerator ($why) without asking the host', async ({ member, accelerator, error }) => {
    const { host } = mountDesktop();
    let result: unknown;
    await act(async () => {
      result = await runtime.value?.setGlobalShortcut(member, accelerator, [' ', 'n', 'alt+p', 'Escape']);
    });
    expect(result).toEqual({ error });
    expect(host.callsOf('configure_global_shortcuts')).toEqual([]);
  });

  it('applies a global shortcut through the host, and keeps the old set when the host refuses', async () => {
    let refuse = false;
    const { host } = mountDesktop({
      get_desktop_system_settings: () => ({
        launchAtStartup: false,
        startMinimized: false,
        shortcuts: { toggleTimer: 'Ctrl+Alt+Space', openVeltumo: 'Ctrl+Alt+S', toggleMiniTimer: 'Ctrl+Alt+M' },
        shortcutError: 'earlier failure',
      }),
      configure_global_shortcuts: () => (refuse ? Promise.reject('key held by another program') : null),
    });
    await settle();
    await act(async () => {
      await runtime.value?.setGlobalShortcut('openVeltumo', 'Ctrl+Shift+O', []);
    });
    expect(host.callsOf('configure_global_shortcuts')).toEqual([
      { shortcuts: { toggleTimer: 'Ctrl+Alt+Space', openVeltumo: 'Ctrl+Shift+O', toggleMiniTimer: 'Ctrl+Alt+M' } },
    ]);
    expect(runtime.value).toMatchObject({ globalShortcuts: { openVeltumo: 'Ctrl+Shift+O' }, shortcutRegistrationError: null });

    refuse = true;
    let result: unknown;
    await act(async () => {
      result = await runtime.value?.setGlobalShortcut('openVeltumo', 'Ctrl+Shift+K', []);
    });
    expect(result).toEqual({ error: 'key held by another program' });
    expect(runtime.value?.globalShortcuts.openVeltumo).toBe('Ctrl+Shift+O');
  });
});
