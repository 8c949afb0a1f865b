import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { invoke, listen } from '../../desktop/bridge';
import { useAuth } from './AuthContext';
import type { CallbackOutcome } from './desktopCallback';

/** Where the application goes after a deep-link callback; null to stay. */
export function destinationAfterCallback(outcome: CallbackOutcome): string | null {
  if (outcome.kind === 'duplicate') return null;
  if (outcome.kind === 'success') return outcome.intent === 'password-recovery' ? '/reset-password' : '/app';
  return '/login';
}

/** Completes browser sign-ins that come back to the desktop app as deep links. */
export function DesktopDeepLinkListener() {
  const { handleDesktopAuthCallback, reportDesktopAuthBridgeError } = useAuth();
  const navigate = useNavigate();
  const latest = useRef({ handleDesktopAuthCallback, reportDesktopAuthBridgeError, navigate });
  latest.current = { handleDesktopAuthCallback, reportDesktopAuthBridgeError, navigate };

  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | null = null;
    let queue: Promise<void> = Promise.resolve();

    const handle = (urls: unknown) => {
      if (!Array.isArray(urls)) return;
      for (const url of urls) {
        if (typeof url !== 'string') continue;
        queue = queue.then(async () => {
          if (stopped) return;
          try {
            const outcome = await latest.current.handleDesktopAuthCallback(url);
            const target = destinationAfterCallback(outcome);
            if (target && !stopped) latest.current.navigate(target, { replace: true });
          } catch (error) {
            console.error('[desktop-auth] Could not complete a sign-in callback', error);
          }
        });
      }
    };

    void (async () => {
      try {
        const stop = await listen('veltumo://deep-link', handle);
        if (stopped) {
          stop();
          return;
        }
        unlisten = stop;
        handle(await invoke('get_deep_link_launch_urls'));
      } catch (error) {
        console.error('[desktop-auth] The deep-link service is unavailable', error);
        if (!stopped) latest.current.reportDesktopAuthBridgeError();
      }
    })();

    return () => {
      stopped = true;
      unlisten?.();
    };
  }, []);

  return null;
}
