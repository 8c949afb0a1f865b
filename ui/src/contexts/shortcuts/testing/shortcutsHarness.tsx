import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { vi } from 'vitest';
import { fakeTimer, type FakeTimerOverrides } from '../../../components/timer/testing/fakeTimer';
import { DEFAULT_GLOBAL_SHORTCUTS } from '../../../desktop/accelerators';
import { LanguageProvider } from '../../LanguageContext';
import { SoundLibraryContext, type SoundLibraryService } from '../../audio/soundLibraryContext';
import { DesktopRuntimeContext, type DesktopRuntimeValue } from '../../desktop/desktopRuntimeContext';
import { IDLE_PICTURE_IN_PICTURE, PictureInPictureContext } from '../../pip/pictureInPictureContext';
import { TimerStatusContext } from '../../timer/timerContext';
import { KeyboardShortcutsProvider } from '../KeyboardShortcutsProvider';

export function fakeDesktop(overrides: Partial<DesktopRuntimeValue> = {}): DesktopRuntimeValue {
  return {
    isDesktop: true,
    keepRunningInTray: true,
    showTaskbarProgress: false,
    miniTimerMode: 'off',
    miniTimerAlwaysOnTop: true,
    launchAtStartup: false,
    startMinimized: false,
    globalShortcuts: { ...DEFAULT_GLOBAL_SHORTCUTS },
    setKeepRunningInTray: vi.fn(),
    setShowTaskbarProgress: vi.fn(),
    setMiniTimerMode: vi.fn(),
    setMiniTimerAlwaysOnTop: vi.fn(),
    setLaunchAtStartup: vi.fn(async () => ({ error: null })),
    setStartMinimized: vi.fn(async () => ({ error: null })),
    setGlobalShortcut: vi.fn(async () => ({ error: null })),
    resetGlobalShortcuts: vi.fn(async () => ({ error: null })),
    shortcutRegistrationError: null,
    showMiniTimer: vi.fn(),
    ...overrides,
  };
}

export function fakeSoundLibrary(isOpen = false): SoundLibraryService {
  return { isOpen, openSoundLibrary: vi.fn(), closeSoundLibrary: vi.fn(), toggleSoundLibrary: vi.fn() };
}

export interface HarnessOptions {
  timer?: FakeTimerOverrides;
  /** Null leaves the desktop bridge out, as in a browser or before the bridge runs. */
  desktop?: DesktopRuntimeValue | null;
  library?: SoundLibraryService;
  toggleFloatingTimer?: () => void;
}

export const location = { path: '' };

function LocationProbe() {
  location.path = useLocation().pathname;
  return null;
}

/** Renders `ui` in English at "/timer" inside the shortcut service, with fake engine, library and bridge. */
export function renderWithShortcuts(ui: ReactNode, options: HarnessOptions = {}) {
  window.localStorage.setItem('deep-work-language', 'en');
  const timer = fakeTimer(options.timer);
  const library = options.library ?? fakeSoundLibrary();
  const pip = { ...IDLE_PICTURE_IN_PICTURE, toggleFloatingTimer: options.toggleFloatingTimer ?? vi.fn() };
  const desktop = options.desktop ?? null;
  const tree = (currentDesktop: DesktopRuntimeValue | null) => (
    <LanguageProvider>
      <MemoryRouter initialEntries={['/timer']}>
        <TimerStatusContext.Provider value={timer}>
          <SoundLibraryContext.Provider value={library}>
            <PictureInPictureContext.Provider value={pip}>
              <DesktopRuntimeContext.Provider value={currentDesktop}>
                <KeyboardShortcutsProvider>{ui}</KeyboardShortcutsProvider>
              </DesktopRuntimeContext.Provider>
            </PictureInPictureContext.Provider>
          </SoundLibraryContext.Provider>
        </TimerStatusContext.Provider>
        <LocationProbe />
      </MemoryRouter>
    </LanguageProvider>
  );
  const view = render(tree(desktop));
  /** Renders again with another desktop bridge value (for example new global shortcuts). */
  const setDesktop = (next: DesktopRuntimeValue | null) => view.rerender(tree(next));
  return { ...view, timer, library, pip, setDesktop };
}
