// Test-only: a desktop runtime value with every operation a spy and the default preferences.
import { vi } from 'vitest';
import { DEFAULT_DESKTOP_PREFERENCES } from '../../../desktop/desktopPreferences';
import type { DesktopRuntimeValue } from '../desktopRuntimeContext';

export function fakeDesktopRuntime(overrides: Partial<DesktopRuntimeValue> = {}): DesktopRuntimeValue {
  const ok = async () => ({ error: null });
  return {
    isDesktop: true,
    ...DEFAULT_DESKTOP_PREFERENCES,
    setKeepRunningInTray: vi.fn(),
    setShowTaskbarProgress: vi.fn(),
    setMiniTimerMode: vi.fn(),
    setMiniTimerAlwaysOnTop: vi.fn(),
    setLaunchAtStartup: vi.fn(ok),
    setStartMinimized: vi.fn(ok),
    setGlobalShortcut: vi.fn(ok),
    resetGlobalShortcuts: vi.fn(ok),
    shortcutRegistrationError: null,
    showMiniTimer: vi.fn(),
    ...overrides,
  };
}
