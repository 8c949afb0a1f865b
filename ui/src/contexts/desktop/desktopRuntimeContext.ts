import { createContext, useContext } from 'react';
import type { DesktopPreferencesRecord } from '../../desktop/desktopPreferences';
import type { DesktopShortcutBindings, MiniTimerMode } from '../../desktop/records';

/** The answer of a desktop operation the user started: null on success, else the text to show. */
export interface DesktopOperationResult {
  error: string | null;
}

export type GlobalShortcutMember = keyof DesktopShortcutBindings;

/**
 * The main window's side of the desktop host: the desktop preferences, the operations the settings
 * dialog, the timer screen and the in-app shortcuts use, and the host's start-up registration error.
 */
export interface DesktopRuntimeValue extends DesktopPreferencesRecord {
  /** The UI runs inside the desktop host. */
  isDesktop: boolean;
  setKeepRunningInTray: (value: boolean) => void;
  setShowTaskbarProgress: (value: boolean) => void;
  setMiniTimerMode: (mode: MiniTimerMode) => void;
  setMiniTimerAlwaysOnTop: (value: boolean) => void;
  /** Asks the host; fails when the host refuses or does not apply the state asked for. */
  setLaunchAtStartup: (value: boolean) => Promise<DesktopOperationResult>;
  setStartMinimized: (value: boolean) => Promise<DesktopOperationResult>;
  /**
   * Rebinds one global shortcut. `inAppBindings` are the resolved in-app bindings; a clash with one
   * of them, or with another global shortcut, fails with a text containing "conflict".
   */
  setGlobalShortcut: (
    member: GlobalShortcutMember,
    accelerator: string,
    inAppBindings: readonly string[],
  ) => Promise<DesktopOperationResult>;
  resetGlobalShortcuts: () => Promise<DesktopOperationResult>;
  /** The registration error the host reported, shown until the next successful change. */
  shortcutRegistrationError: string | null;
  /** Shows the host's mini timer window; failures are ignored. */
  showMiniTimer: () => void;
}

export const DesktopRuntimeContext = createContext<DesktopRuntimeValue | null>(null);

export function useDesktopRuntime(): DesktopRuntimeValue {
  const value = useContext(DesktopRuntimeContext);
  if (!value) throw new Error('useDesktopRuntime must be used within DesktopRuntimeProvider');
  return value;
}
