import { createContext, useContext, type ReactNode } from 'react';

/** What the layout shell needs to know about the timer; provided by the timer engine when it runs. */
export interface ShellTimerState {
  /** The timer counts as active for the `global-mini-timer` strip. */
  active: boolean;
  running: boolean;
  /** Zen mode switched on by hand (in-app shortcut). */
  manualZen: boolean;
  /** A browser picture-in-picture timer is open. */
  pictureInPictureOpen: boolean;
  /** Draws the strip's content for a placement. */
  renderStrip?: (placement: 'sidebar' | 'bottom') => ReactNode;
}

export const IDLE_TIMER_STATE: ShellTimerState = {
  active: false,
  running: false,
  manualZen: false,
  pictureInPictureOpen: false,
};

export const ShellTimerContext = createContext<ShellTimerState>(IDLE_TIMER_STATE);

export function useShellTimerState(): ShellTimerState {
  return useContext(ShellTimerContext);
}

/** Opens the sound library overlay; provided by the sound library service. */
export const SoundLibraryOpenerContext = createContext<(() => void) | null>(null);

export function useSoundLibraryOpener(): (() => void) | null {
  return useContext(SoundLibraryOpenerContext);
}
