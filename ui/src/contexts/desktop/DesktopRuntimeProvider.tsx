import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { DEFAULT_GLOBAL_SHORTCUTS, validateGlobalShortcuts } from '../../desktop/accelerators';
import { errorText, ignoreFailure, invoke, listen } from '../../desktop/bridge';
import {
  loadDesktopPreferences,
  storeDesktopPreferences,
  type DesktopPreferencesRecord,
} from '../../desktop/desktopPreferences';
import type { DesktopShortcutBindings, MiniTimerMode } from '../../desktop/records';
import { TASKBAR_NONE } from '../../desktop/taskbarUpdate';
import { isDesktop } from '../../entry/runtimeKind';
import { normalizeBinding } from '../../shortcuts/normalizeBinding';
import {
  globalShortcutAction,
  hostActionSnapshot,
  performHostAction,
  raiseDesktopReconcile,
  trayCommandAction,
} from '../../timer/hostActions';
import { useAuth } from '../auth/AuthContext';
import { useLanguage } from '../LanguageContext';
import { useTimerStatus } from '../timer/useTimer';
import type { TimerStatusValue } from '../timer/timerTypes';
import { DesktopTimerSync } from './DesktopTimerSync';
import {
  DesktopRuntimeContext,
  type DesktopOperationResult,
  type DesktopRuntimeValue,
  type GlobalShortcutMember,
} from './desktopRuntimeContext';

/** The failure of a start-up switch the host did not apply as asked. */
export const STARTUP_STATE_NOT_APPLIED = 'The system did not apply the requested startup state';

const OK: DesktopOperationResult = { error: null };


/**
 * The main window's side of the desktop host: keeps the desktop preferences in step with the host,
 * pushes the timer to the tray, the mini timer and the taskbar, and turns the host's tray, shortcut and
 * wake events into timer actions. It lives while a user is signed in; when it stops it hides that
 * user's mini timer and clears the taskbar.
 */
export function DesktopRuntimeProvider({ children }: { children: ReactNode }) {
  const desktop = isDesktop();
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const { language } = useLanguage();
  const timer = useTimerStatus();
  const [preferences, setPreferences] = useState<DesktopPreferencesRecord>(loadDesktopPreferences);
  const [shortcutRegistrationError, setShortcutRegistrationError] = useState<string | null>(null);
  const latestPreferences = useRef(preferences);
  latestPreferences.current = preferences;
  const latestTimer = useRef<TimerStatusValue>(timer);
  latestTimer.current = timer;

  const update = useCallback((change: Partial<DesktopPreferencesRecord>) => {
    const next = { ...latestPreferences.current, ...change };
    latestPreferences.current = next;
    storeDesktopPreferences(next);
    setPreferences(next);
  }, []);

  // Start: copy the host-owned preferences from the host. An answer after the stop is dropped.
  useEffect(() => {
    if (!desktop) return undefined;
    let stopped = false;
    invoke('get_desktop_system_settings').then(
      (settings) => {
        if (stopped || !settings) return;
        update({
          launchAtStartup: settings.launchAtStartup,
          startMinimized: settings.startMinimized,
          globalShortcuts: settings.shortcuts ?? DEFAULT_GLOBAL_SHORTCUTS,
        });
        setShortcutRegistrationError(settings.shortcutError ?? null);
      },
      (reason: unknown) => {
        if (!stopped) setShortcutRegistrationError(errorText(reason));
      },
    );
    return () => {
      stopped = true;
    };
  }, [desktop, update]);

  // The preferences the host needs for closing the window and placing the mini timer.
  const { keepRunningInTray, miniTimerMode, miniTimerAlwaysOnTop } = preferences;
  useEffect(() => {
    if (!desktop) return;
    ignoreFailure(invoke('sync_desktop_preferences', {
      preferences: { keepRunningInTray, miniTimerMode, miniTimerAlwaysOnTop, language },
    }));
  }, [desktop, keepRunningInTray, miniTimerMode, miniTimerAlwaysOnTop, language]);

  // Stop: the user's mini timer goes and the taskbar bar is removed, also when the page unloads. A
  // change of user inside one instance releases the previous owner too.
  const previousOwner = useRef<string | null>(null);
  useEffect(() => {
    if (!desktop) return undefined;
    const owner = previousOwner.current;
    if (owner !== null && owner !== userId) ignoreFailure(invoke('clear_mini_timer_owner', { ownerId: owner }));
    previousOwner.current = userId;
    let released = false;
    const release = () => {
      if (released) return;
      released = true;
      ignoreFailure(invoke('sync_taskbar_progress', { update: TASKBAR_NONE }));
      if (userId !== null) ignoreFailure(invoke('clear_mini_timer_owner', { ownerId: userId }));
    };
    window.addEventListener('pagehide', release);
    return () => {
      window.removeEventListener('pagehide', release);
      release();
    };
  }, [desktop, userId]);

  // Host events: each handler reads the engine as it is when the event arrives.
  useEffect(() => {
    if (!desktop) return undefined;
    const showMainWindow = () => ignoreFailure(invoke('show_main_window'));
    const act = (decide: typeof trayCommandAction) => (payload: unknown) => {
      const engine = latestTimer.current;
      const action = decide(payload, hostActionSnapshot(engine));
      performHostAction(action, { cycle: engine.activeCycle, timer: engine, showMainWindow });
    };
    const subscriptions = [
      listen('veltumo://tray-command', act(trayCommandAction)),
      listen('veltumo://global-shortcut', act(globalShortcutAction)),
      listen('veltumo://runtime-resumed', () => raiseDesktopReconcile()),
    ].map((subscription) => subscription.catch(() => () => {}));
    return () => {
      for (const subscription of subscriptions) void subscription.then((unlisten) => unlisten());
    };
  }, [desktop]);

  const setKeepRunningInTray = useCallback((value: boolean) => update({ keepRunningInTray: Boolean(value) }), [update]);
  const setShowTaskbarProgress = useCallback(
    (value: boolean) => update({ showTaskbarProgress: Boolean(value) }),
    [update],
  );
  const setMiniTimerMode = useCallback((mode: MiniTimerMode) => update({ miniTimerMode: mode }), [update]);
  const setMiniTimerAlwaysOnTop = useCallback(
    (value: boolean) => update({ miniTimerAlwaysOnTop: Boolean(value) }),
    [update],
  );

  /** Runs a host operation, then stores the preferences it answers with; a refusal is the error text. */
  const askHostThenStore = useCallback(
    async (ask: () => Promise<Partial<DesktopPreferencesRecord>>): Promise<DesktopOperationResult> => {
      let change: Partial<DesktopPreferencesRecord>;
      try {
        change = await ask();
      } catch (reason) {
        return { error: errorText(reason) };
      }
      update(change);
      return OK;
    },
    [update],
  );

  const setLaunchAtStartup = useCallback(
    (value: boolean) =>
      askHostThenStore(async () => {
        const enabled = Boolean(value);
        const applied = await invoke('set_launch_at_startup', { enabled });
        if (applied !== enabled) throw STARTUP_STATE_NOT_APPLIED;
        return { launchAtStartup: applied };
      }),
    [askHostThenStore],
  );

  const setStartMinimized = useCallback(
    (value: boolean) =>
      askHostThenStore(async () => {
        const enabled = Boolean(value);
        await invoke('set_start_minimized', { enabled });
        return { startMinimized: enabled };
      }),
    [askHostThenStore],
  );

  const applyGlobalShortcuts = useCallback(
    async (shortcuts: DesktopShortcutBindings): Promise<DesktopOperationResult> => {
      const result = await askHostThenStore(async () => {
        await invoke('configure_global_shortcuts', { shortcuts });
        return { globalShortcuts: shortcuts };
      });
      if (!result.error) setShortcutRegistrationError(null);
      return result;
    },
    [askHostThenStore],
  );

  const setGlobalShortcut = useCallback(
    async (
      member: GlobalShortcutMember,
      accelerator: string,
      inAppBindings: readonly string[],
    ): Promise<DesktopOperationResult> => {
      const candidate = { ...latestPreferences.current.globalShortcuts, [member]: accelerator };
      const invalid = validateGlobalShortcuts(candidate);
      if (invalid) return { error: invalid };
      const wanted = normalizeBinding(accelerator);
      if (wanted !== null && inAppBindings.some((binding) => normalizeBinding(binding) === wanted)) {
        return { error: 'conflict' };
      }
      return applyGlobalShortcuts(candidate);
    },
    [applyGlobalShortcuts],
  );

  const resetGlobalShortcuts = useCallback(
    () => applyGlobalShortcuts(DEFAULT_GLOBAL_SHORTCUTS),
    [applyGlobalShortcuts],
  );

  const showMiniTimer = useCallback(() => ignoreFailure(invoke('show_mini_timer')), []);

  const value = useMemo<DesktopRuntimeValue>(
    () => ({
      isDesktop: desktop,
      ...preferences,
      setKeepRunningInTray,
      setShowTaskbarProgress,
      setMiniTimerMode,
      setMiniTimerAlwaysOnTop,
      setLaunchAtStartup,
      setStartMinimized,
      setGlobalShortcut,
      resetGlobalShortcuts,
      shortcutRegistrationError,
      showMiniTimer,
    }),
    [
      desktop,
      preferences,
      setKeepRunningInTray,
      setShowTaskbarProgress,
      setMiniTimerMode,
      setMiniTimerAlwaysOnTop,
      setLaunchAtStartup,
      setStartMinimized,
      setGlobalShortcut,
      resetGlobalShortcuts,
      shortcutRegistrationError,
      showMiniTimer,
    ],
  );

  return (
    <DesktopRuntimeContext.Provider value={value}>
      {desktop && (
        <DesktopTimerSync
          userId={userId}
          miniTimerMode={miniTimerMode}
          miniTimerAlwaysOnTop={miniTimerAlwaysOnTop}
          showTaskbarProgress={preferences.showTaskbarProgress}
        />
      )}
      {children}
    </DesktopRuntimeContext.Provider>
  );
}
