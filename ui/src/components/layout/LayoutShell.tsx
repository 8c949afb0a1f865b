import { Ellipsis, Music, Settings } from 'lucide-react';
import { lazy, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { NavLink, Outlet, useLocation } from 'react-router';
import { useTranslation } from '../../contexts/LanguageContext';
import { useSignOutAction } from '../../contexts/auth/useSignOutAction';
import { useShellTimerState, useSoundLibraryOpener } from '../../contexts/shellServices';
import { AccountMenu } from './AccountMenu';
import { BrandMark } from './BrandMark';
import { LayoutContext, type LayoutService } from './LayoutContext';
import { LazyDialog } from './LazyDialog';
import { MoreSheet } from './MoreSheet';
import { globalMiniTimerPlacement } from './globalMiniTimerPlacement';
import { BOTTOM_ENTRIES, SIDEBAR_ENTRIES, isMoreActive } from './navigation';
import { usePageStartsAtTop } from './usePageStartsAtTop';
import { useZenMode } from './useZenMode';

const SettingsDialog = lazy(() => import('../settings/SettingsDialog'));
const AccountDialog = lazy(() => import('../account/AccountDialog'));

type OpenDialog = { kind: 'settings'; section?: string } | { kind: 'account' } | null;

function navClass(isActive: boolean): string {
  return `dw-control flex items-center gap-3 px-3 py-2 text-sm border-transparent ${
    isActive ? 'bg-cream-deep text-matcha border-line' : 'text-espresso-soft hover:text-espresso'
  }`;
}

/** The frame around every signed-in page: sidebar, bottom bar, More sheet and the two shell dialogs. */
export function LayoutShell() {
  const t = useTranslation();
  const { signOut: doSignOut, failed: signOutFailed } = useSignOutAction();
  const location = useLocation();
  usePageStartsAtTop();
  const timer = useShellTimerState();
  const openSounds = useSoundLibraryOpener();
  const zenActive = useZenMode(timer.running, timer.manualZen);
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [moreOpen, setMoreOpen] = useState(false);
  const opener = useRef<HTMLElement | null>(null);
  const moreButton = useRef<HTMLButtonElement>(null);

  const remember = (element?: HTMLElement | null) => {
    opener.current =
      element ?? (document.activeElement instanceof HTMLElement ? document.activeElement : moreButton.current);
  };

  const onOpenSettings = useCallback((section?: string) => {
    if (!opener.current && document.activeElement instanceof HTMLElement) opener.current = document.activeElement;
    setDialog(section ? { kind: 'settings', section } : { kind: 'settings' });
  }, []);

  const closeDialog = useCallback(() => {
    setDialog(null);
    const element = opener.current;
    opener.current = null;
    requestAnimationFrame(() => {
      if (element && element.isConnected) element.focus();
    });
  }, []);

  const soundAction = useCallback(() => openSounds?.(), [openSounds]);
  const strip = globalMiniTimerPlacement(location.pathname, timer.active, timer.pictureInPictureOpen);
  // On narrow screens the bottom bar (and the timer strip above it) cover the page's foot; the page
  // keeps focused and scrolled-to controls above them.
  const bottomChrome = strip.bottom && timer.renderStrip ? 'strip' : 'bar';
  useEffect(() => {
    const root = document.documentElement;
    root.dataset.bottomChrome = bottomChrome;
    return () => {
      delete root.dataset.bottomChrome;
    };
  }, [bottomChrome]);
  const layout = useMemo<LayoutService>(() => ({ onOpenSettings, zenActive }), [onOpenSettings, zenActive]);
  const chromeHidden = zenActive ? 'true' : 'false';

  return (
    <LayoutContext.Provider value={layout}>
      <div className="flex min-h-screen">
        <aside
          className="dw-chrome dw-sidebar-surface sticky top-0 hidden h-screen w-64 shrink-0 flex-col gap-4 border-r border-line p-4 md:flex"
          data-hidden={chromeHidden}
        >
          <div className="flex items-center gap-3 px-1">
            <BrandMark />
            <span className="dw-heading-major">VELTUMO</span>
          </div>
          <p className="dw-label-meta px-1 text-espresso-faint">{t('nav.navigation')}</p>
          <nav className="flex flex-col gap-1" aria-label={t('nav.navigation')}>
            {SIDEBAR_ENTRIES.map((entry) => (
              <NavLink
                key={entry.path}
                to={entry.path}
                end={entry.exact ?? false}
                className={({ isActive }) => navClass(isActive)}
              >
                {t(entry.labelKey)}
              </NavLink>
            ))}
          </nav>
          <div className="mt-auto flex flex-col gap-2">
            <button type="button" className="dw-button dw-button-ghost justify-start" onClick={soundAction}>
              <Music size={15} aria-hidden="true" />
              {t('nav.sounds')}
            </button>
            <button
              type="button"
              className="dw-button dw-button-ghost justify-start"
              onClick={(event) => {
                remember(event.currentTarget);
                onOpenSettings();
              }}
            >
              <Settings size={15} aria-hidden="true" />
              {t('nav.settings')}
            </button>
            {strip.sidebar && timer.renderStrip?.('sidebar')}
            <AccountMenu
              onOpenAccount={(element) => {
                remember(element);
                setDialog({ kind: 'account' });
              }}
              onSignOut={doSignOut}
            />
          </div>
        </aside>

        <main className={`min-w-0 flex-1 pb-24 md:pb-0 ${strip.bottom ? 'max-md:pb-40' : ''}`}>
          <Outlet />
        </main>
      </div>

      {strip.bottom && timer.renderStrip && (
        <div
          className="dw-chrome fixed right-0 left-0 z-30 md:hidden"
          style={{ bottom: 'calc(4rem + env(safe-area-inset-bottom))' }}
          data-hidden={chromeHidden}
        >
          {timer.renderStrip('bottom')}
        </div>
      )}

      <nav
        className="dw-chrome dw-sidebar-surface fixed right-0 bottom-0 left-0 z-30 flex min-h-16 border-t border-line md:hidden"
        style={{ paddingBottom: 'env(safe-area-inset-bottom)' }}
        aria-label={t('nav.navigation')}
        data-hidden={chromeHidden}
      >
        {BOTTOM_ENTRIES.map((entry) => (
          <NavLink
            key={entry.path}
            to={entry.path}
            end={entry.exact ?? false}
            className={({ isActive }) =>
              `dw-label-meta flex flex-1 items-center justify-center ${isActive ? 'text-matcha' : 'text-espresso-soft'}`
            }
          >
            {t(entry.labelKey)}
          </NavLink>
        ))}
        <button
          ref={moreButton}
          type="button"
          className={`dw-label-meta flex flex-1 flex-col items-center justify-center gap-1 ${
            isMoreActive(location.pathname, moreOpen) ? 'text-matcha' : 'text-espresso-soft'
          }`}
          aria-haspopup="dialog"
          aria-expanded={moreOpen}
          onClick={() => setMoreOpen(true)}
        >
          <Ellipsis size={16} aria-hidden="true" />
          {t('nav.more')}
        </button>
      </nav>

      {signOutFailed && (
        <p role="alert" className="dw-card fixed top-4 right-4 left-4 z-40 p-3 text-clay md:left-auto md:max-w-sm">
          {t('auth.signOutFailed')}
        </p>
      )}

      {moreOpen && (
        <MoreSheet
          onClose={() => setMoreOpen(false)}
          onOpenSounds={soundAction}
          onOpenSettings={() => {
            remember(moreButton.current);
            onOpenSettings();
          }}
          onOpenAccount={() => {
            remember(moreButton.current);
            setDialog({ kind: 'account' });
          }}
          onSignOut={doSignOut}
        />
      )}

      {dialog?.kind === 'settings' && (
        <LazyDialog onClose={closeDialog}>
          <SettingsDialog onClose={closeDialog} section={dialog.section} />
        </LazyDialog>
      )}
      {dialog?.kind === 'account' && (
        <LazyDialog onClose={closeDialog}>
          <AccountDialog onClose={closeDialog} />
        </LazyDialog>
      )}
    </LayoutContext.Provider>
  );
}
