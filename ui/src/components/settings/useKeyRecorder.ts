import { useEffect, useRef } from 'react';

/**
 * While `active`, every key press goes to `onPress` first: it is taken on the window before the
 * dialog, the page or the in-app shortcuts see it, and its default is prevented.
 */
export function useKeyRecorder(active: boolean, onPress: (event: KeyboardEvent) => void): void {
  const latest = useRef(onPress);
  latest.current = onPress;

  useEffect(() => {
    if (!active) return;
    function onKeyDown(event: KeyboardEvent) {
      event.preventDefault();
      event.stopImmediatePropagation();
      latest.current(event);
    }
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [active]);
}
