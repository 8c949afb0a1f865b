import { useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { FloatingTimerContent } from '../../components/timer/FloatingTimerContent';
import { isDesktop } from '../../entry/runtimeKind';
import { documentLanguage } from '../../i18n/languages';
import { DesktopRuntimeContext } from '../desktop/desktopRuntimeContext';
import { useLanguage } from '../LanguageContext';
import { useTheme } from '../ThemeContext';
import { applyThemeClass, copyStyleSheets } from './copyStyleSheets';
import { FLOATING_WINDOW_SIZE, documentPictureInPicture } from './documentPictureInPicture';
import { PictureInPictureContext, type PictureInPictureService } from './pictureInPictureContext';

export const UNSUPPORTED_NOTICE_MS = 4_000;

/**
 * The floating mini timer toggle. In a browser it opens a document picture-in-picture window that
 * shows the timer (rendered from this tree, so it reads the same services); on the desktop both entry
 * points ask the host to show its own mini timer window.
 */
export function PictureInPictureProvider({ children }: { children: ReactNode }) {
  const { t, language } = useLanguage();
  const { theme } = useTheme();
  const [floating, setFloating] = useState<Window | null>(null);
  const [notice, setNotice] = useState(false);
  const current = useRef<Window | null>(null);
  const opening = useRef(false);
  const noticeTimer = useRef<number | undefined>(undefined);
  const isSupported = documentPictureInPicture() !== null;

  const showNotice = useCallback(() => {
    setNotice(true);
    window.clearTimeout(noticeTimer.current);
    noticeTimer.current = window.setTimeout(() => setNotice(false), UNSUPPORTED_NOTICE_MS);
  }, []);

  const hide = useCallback(() => {
    const open = current.current;
    current.current = null;
    setFloating(null);
    open?.close();
  }, []);

  const show = useCallback(async () => {
    const api = documentPictureInPicture();
    if (!api) {
      showNotice();
      return;
    }
    if (current.current) {
      current.current.focus();
      return;
    }
    if (opening.current) return;
    opening.current = true;
    try {
      const opened = await api.requestWindow({ ...FLOATING_WINDOW_SIZE });
      copyStyleSheets(document, opened.document);
      // Closing by the browser ends the floating timer.
      opened.addEventListener('pagehide', () => {
        if (current.current !== opened) return;
        current.current = null;
        setFloating(null);
      });
      current.current = opened;
      setFloating(opened);
    } catch (error) {
      console.error('[mini timer] could not open the floating window', error);
    } finally {
      opening.current = false;
    }
  }, [showNotice]);

  const toggle = useCallback(async () => {
    if (current.current) hide();
    else await show();
  }, [hide, show]);

  const desktopRuntime = useContext(DesktopRuntimeContext);
  const showHostMiniTimer = useCallback(() => desktopRuntime?.showMiniTimer(), [desktopRuntime]);

  const openFloatingTimer = useCallback(() => {
    if (isDesktop()) showHostMiniTimer();
    else void show();
  }, [show, showHostMiniTimer]);

  const toggleFloatingTimer = useCallback(() => {
    if (isDesktop()) showHostMiniTimer();
    else void toggle();
  }, [toggle, showHostMiniTimer]);

  // The window carries the page's theme and language and follows their changes.
  useEffect(() => {
    if (!floating) return;
    const root = floating.document.documentElement;
    applyThemeClass(root, theme);
    root.lang = documentLanguage(language);
    floating.document.title = t('timer.floatingWindowTitle');
  }, [floating, theme, language, t]);

  // The window goes when the service goes (sign-out, another user).
  useEffect(
    () => () => {
      window.clearTimeout(noticeTimer.current);
      const open = current.current;
      current.current = null;
      open?.close();
    },
    [],
  );

  const value = useMemo<PictureInPictureService>(
    () => ({
      isSupported,
      isActive: floating !== null,
      pictureInPictureOpen: floating !== null,
      show,
      hide,
      toggle,
      openFloatingTimer,
      toggleFloatingTimer,
    }),
    [isSupported, floating, show, hide, toggle, openFloatingTimer, toggleFloatingTimer],
  );

  return (
    <PictureInPictureContext.Provider value={value}>
      {children}
      {floating && createPortal(<FloatingTimerContent onClose={hide} />, floating.document.body)}
      <div
        role="status"
        className={
          notice
            ? 'dw-card dw-popover fixed top-4 left-1/2 z-50 -translate-x-1/2 px-4 py-2 text-sm text-espresso'
            : 'sr-only'
        }
      >
        {notice ? t('timer.pipUnsupported') : ''}
      </div>
    </PictureInPictureContext.Provider>
  );
}
