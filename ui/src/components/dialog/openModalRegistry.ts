import { useLayoutEffect } from 'react';

// How many modal layers are open: the in-app shortcuts stay off while any is. The count lives here
// rather than in the shortcut service because some layers (the sound library, the update dialog) are
// drawn by services that sit outside it; with no shortcut service running, nobody reads it.
let openModals = 0;

export function registerModalOpen(): void {
  openModals += 1;
}

/** Never goes below 0, so an extra call cannot leave the shortcuts on while a layer is open. */
export function unregisterModalOpen(): void {
  openModals = Math.max(0, openModals - 1);
}

export function openModalCount(): number {
  return openModals;
}

/** Counts the calling layer as open from its first paint until it goes. */
export function useOpenModalRegistration(): void {
  useLayoutEffect(() => {
    registerModalOpen();
    return unregisterModalOpen;
  }, []);
}
