import { createContext, useContext } from 'react';

export interface SoundLibraryService {
  isOpen: boolean;
  /** Opens the overlay; the focus returns to `trigger` (else the focused element) when it closes. */
  openSoundLibrary: (trigger?: HTMLElement | null) => void;
  closeSoundLibrary: () => void;
  toggleSoundLibrary: (trigger?: HTMLElement | null) => void;
}

export const SoundLibraryContext = createContext<SoundLibraryService | null>(null);

export function useSoundLibrary(): SoundLibraryService {
  const service = useContext(SoundLibraryContext);
  if (!service) throw new Error('useSoundLibrary must be used within SoundLibraryProvider');
  return service;
}
