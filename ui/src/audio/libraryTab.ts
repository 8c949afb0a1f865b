import { isSoundGroup, type SoundGroup } from './soundCatalog';
import { safeLocalStorage } from './audioPreferences';

export const LIBRARY_TAB_KEY = 'deep-work-sound-library-last-tab-v1';

/** The tab the library showed last, or null when none (or something else) is stored. */
export function readLibraryTab(storage: Storage | null = safeLocalStorage()): SoundGroup | null {
  try {
    const value = storage?.getItem(LIBRARY_TAB_KEY) ?? null;
    return isSoundGroup(value) ? value : null;
  } catch {
    return null;
  }
}

export function writeLibraryTab(tab: SoundGroup, storage: Storage | null = safeLocalStorage()): void {
  try {
    storage?.setItem(LIBRARY_TAB_KEY, tab);
  } catch {
    // Storage unavailable: the tab is remembered for this run only.
  }
}
