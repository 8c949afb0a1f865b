import { useEffect, useState } from 'react';

export const ZEN_IDLE_MS = 15_000;
const ACTIVITY_EVENTS = ['mousemove', 'keydown', 'touchstart', 'click'] as const;

/**
 * Hides the navigation chrome when zen mode is on by hand, or while the timer runs and nobody has
 * touched mouse, keyboard or screen for 15 seconds. Any input shows it again at once.
 */
export function useZenMode(running: boolean, manualZen: boolean): boolean {
  const [idle, setIdle] = useState(false);

  useEffect(() => {
    if (!running) {
      setIdle(false);
      return;
    }
    let timer = window.setTimeout(() => setIdle(true), ZEN_IDLE_MS);
    const onActivity = () => {
      window.clearTimeout(timer);
      setIdle(false);
      timer = window.setTimeout(() => setIdle(true), ZEN_IDLE_MS);
    };
    for (const name of ACTIVITY_EVENTS) window.addEventListener(name, onActivity, { passive: true });
    return () => {
      window.clearTimeout(timer);
      for (const name of ACTIVITY_EVENTS) window.removeEventListener(name, onActivity);
    };
  }, [running]);

  return manualZen || (running && idle);
}
