import { DEFAULT_GLOBAL_SHORTCUTS } from './accelerators';
import type { DesktopShortcutBindings, MiniTimerMode } from './records';

// The desktop preferences record the UI keeps in local storage. The same key serves every user of the
// machine; the host-owned members (launch at startup, start minimized, shortcuts) are only a cache,
// refreshed from the host each time the desktop bridge starts.

export const DESKTOP_PREFERENCES_KEY = 'veltumo:desktop-preferences:v1';

export interface DesktopPreferencesRecord {
  keepRunningInTray: boolean;
  showTaskbarProgress: boolean;
  miniTimerMode: MiniTimerMode;
  miniTimerAlwaysOnTop: boolean;
  launchAtStartup: boolean;
  startMinimized: boolean;
  globalShortcuts: DesktopShortcutBindings;
}

export const DEFAULT_DESKTOP_PREFERENCES: DesktopPreferencesRecord = {
  keepRunningInTray: true,
  showTaskbarProgress: true,
  miniTimerMode: 'focus',
  miniTimerAlwaysOnTop: true,
  launchAtStartup: false,
  startMinimized: false,
  globalShortcuts: DEFAULT_GLOBAL_SHORTCUTS,
};

const MODES: readonly MiniTimerMode[] = ['off', 'always', 'focus'];

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function booleanOr(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

function shortcutOr(value: unknown, fallback: string): string {
  return typeof value === 'string' && value !== '' ? value : fallback;
}

/** Reads a stored record: each member of the right type is kept, every other member takes its default. */
export function parseDesktopPreferences(text: string | null): DesktopPreferencesRecord {
  const defaults = DEFAULT_DESKTOP_PREFERENCES;
  let stored: unknown = {};
  if (text !== null) {
    try {
      stored = JSON.parse(text);
    } catch {
      return defaults;
    }
  }
  if (!isRecord(stored)) return defaults;
  const shortcuts = isRecord(stored.globalShortcuts) ? stored.globalShortcuts : {};
  return {
    keepRunningInTray: booleanOr(stored.keepRunningInTray, defaults.keepRunningInTray),
    showTaskbarProgress: booleanOr(stored.showTaskbarProgress, defaults.showTaskbarProgress),
    miniTimerMode: MODES.includes(stored.miniTimerMode as MiniTimerMode)
      ? (stored.miniTimerMode as MiniTimerMode)
      : defaults.miniTimerMode,
    miniTimerAlwaysOnTop: booleanOr(stored.miniTimerAlwaysOnTop, defaults.miniTimerAlwaysOnTop),
    launchAtStartup: booleanOr(stored.launchAtStartup, defaults.launchAtStartup),
    startMinimized: booleanOr(stored.startMinimized, defaults.startMinimized),
    globalShortcuts: {
      toggleTimer: shortcutOr(shortcuts.toggleTimer, defaults.globalShortcuts.toggleTimer),
      openVeltumo: shortcutOr(shortcuts.openVeltumo, defaults.globalShortcuts.openVeltumo),
      toggleMiniTimer: shortcutOr(shortcuts.toggleMiniTimer, defaults.globalShortcuts.toggleMiniTimer),
    },
  };
}

export function loadDesktopPreferences(): DesktopPreferencesRecord {
  try {
    return parseDesktopPreferences(window.localStorage.getItem(DESKTOP_PREFERENCES_KEY));
  } catch {
    return DEFAULT_DESKTOP_PREFERENCES;
  }
}

/** Stores the whole record; a failed write is ignored (the record stays in memory). */
export function storeDesktopPreferences(record: DesktopPreferencesRecord): void {
  try {
    window.localStorage.setItem(DESKTOP_PREFERENCES_KEY, JSON.stringify(record));
  } catch {
    // Storage full or unavailable: the preferences still apply for this run.
  }
}
