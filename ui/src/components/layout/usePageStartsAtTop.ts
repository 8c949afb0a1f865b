import { useLayoutEffect, useRef } from 'react';
import { useLocation, useNavigationType } from 'react-router';

/**
 * A page the user goes to opens at its top. The window scrolls as one document across the signed-in
 * pages, so without this a page opened from far down another (a long weekly list, the reports) would
 * open as far down. Going back or forward leaves the position to the browser.
 */
export function usePageStartsAtTop() {
  const { pathname } = useLocation();
  const navigationType = useNavigationType();
  const shown = useRef(pathname);
  useLayoutEffect(() => {
    if (shown.current === pathname) return;
    shown.current = pathname;
    if (navigationType !== 'POP') window.scrollTo(0, 0);
  }, [pathname, navigationType]);
}
