import { DESKTOP_RECONCILE_EVENT } from './hostActions';

export interface PageTargets {
  /** Where "focus", "pageshow", "pagehide", "beforeunload" and the reconcile event arrive (the window). */
  windowTarget: EventTarget | null;
  /** Where "visibilitychange" arrives (the document). */
  documentTarget: EventTarget | null;
  isDocumentHidden: () => boolean;
}

export interface PageRecheckHooks {
  isRunning: () => boolean;
  /** Re-checks the deadline; `background` is true when the page was hidden while the clock ran. */
  recheck: (background: boolean) => void;
  requestWakeLock: () => void;
  /** The page is going away: save what a reload needs. */
  onUnload: () => void;
}

/**
 * The page events on which a running clock re-checks its deadline: the page becoming visible (the
 * wake lock is asked for again, since browsers drop it while hidden), the window gaining focus, the
 * page shown again from the cache, and the desktop's reconcile event after the machine wakes.
 * Answers the function that removes the listeners.
 */
export function attachPageRechecks(targets: PageTargets, hooks: PageRecheckHooks): () => void {
  let hiddenWhileRunning = false;
  const recheck = () => hooks.recheck(hiddenWhileRunning);
  const onVisibility = () => {
    if (targets.isDocumentHidden()) {
      if (hooks.isRunning()) hiddenWhileRunning = true;
      return;
    }
    if (hooks.isRunning()) hooks.requestWakeLock();
    recheck();
    hiddenWhileRunning = false;
  };
  const onUnload = () => hooks.onUnload();
  const listeners: [EventTarget | null, string, () => void][] = [
    [targets.documentTarget, 'visibilitychange', onVisibility],
    [targets.windowTarget, 'focus', recheck],
    [targets.windowTarget, 'pageshow', recheck],
    [targets.windowTarget, DESKTOP_RECONCILE_EVENT, recheck],
    [targets.windowTarget, 'pagehide', onUnload],
    [targets.windowTarget, 'beforeunload', onUnload],
  ];
  for (const [target, type, listener] of listeners) target?.addEventListener(type, listener);
  return () => {
    for (const [target, type, listener] of listeners) target?.removeEventListener(type, listener);
  };
}
