import { lazy, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { LazyDialog } from '../../components/layout/LazyDialog';
import { SoundLibraryOpenerContext } from '../shellServices';
import { SoundLibraryContext, type SoundLibraryService } from './soundLibraryContext';

const SoundLibraryOverlay = lazy(() => import('../../components/sounds/SoundLibraryOverlay'));

/** Opens and closes the sound library overlay, whose code loads on first use. */
export function SoundLibraryProvider({ children }: { children: ReactNode }) {
  const [isOpen, setOpen] = useState(false);
  const returnFocus = useRef<HTMLElement | null>(null);
  const frame = useRef<number | null>(null);
  // Follows every open and close at once, so two calls in one event see each other.
  const openNow = useRef(false);

  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  const openSoundLibrary = useCallback((trigger?: HTMLElement | null) => {
    // Opening an open library keeps the element the focus goes back to.
    if (openNow.current) return;
    openNow.current = true;
    const focused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    returnFocus.current = trigger ?? focused;
    setOpen(true);
  }, []);

  const closeSoundLibrary = useCallback(() => {
    openNow.current = false;
    setOpen(false);
    const target = returnFocus.current;
    returnFocus.current = null;
    if (!target) return;
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      if (target.isConnected) target.focus();
    });
  }, []);

  const toggleSoundLibrary = useCallback(
    (trigger?: HTMLElement | null) => {
      if (openNow.current) closeSoundLibrary();
      else openSoundLibrary(trigger);
    },
    [closeSoundLibrary, openSoundLibrary],
  );

  const service = useMemo<SoundLibraryService>(
    () => ({ isOpen, openSoundLibrary, closeSoundLibrary, toggleSoundLibrary }),
    [isOpen, openSoundLibrary, closeSoundLibrary, toggleSoundLibrary],
  );
  const opener = useCallback(() => openSoundLibrary(), [openSoundLibrary]);

  return (
    <SoundLibraryContext.Provider value={service}>
      <SoundLibraryOpenerContext.Provider value={opener}>
        {children}
        {isOpen && (
          <LazyDialog onClose={closeSoundLibrary}>
            <SoundLibraryOverlay onClose={closeSoundLibrary} />
          </LazyDialog>
        )}
      </SoundLibraryOpenerContext.Provider>
    </SoundLibraryContext.Provider>
  );
}
