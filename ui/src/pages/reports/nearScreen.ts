import { useEffect, useState, type RefObject } from 'react';

// How far below (or above) the window an element counts as near: a few turns of the wheel, so that a
// chart is drawn while the reader scrolls towards it; the ones further down cost nothing until then.
const NEAR_MARGIN = '150px 0px';

const waiting = new Map<Element, () => void>();
let observer: IntersectionObserver | null = null;

function noteCrossings(entries: IntersectionObserverEntry[]) {
  for (const entry of entries) {
    if (!entry.isIntersecting) continue;
    const arrived = waiting.get(entry.target);
    waiting.delete(entry.target);
    observer?.unobserve(entry.target);
    arrived?.();
  }
}

/**
 * False until the element first comes near the window, then true for good. One observer for every
 * element; its notes come after the page's layout, in the order the elements were mounted. Without
 * the platform's observer, near at once.
 */
export function useNearScreen(element: RefObject<HTMLElement | null>): boolean {
  const [near, setNear] = useState(() => typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    const target = element.current;
    if (near || !target) return;
    waiting.set(target, () => setNear(true));
    observer ??= new IntersectionObserver(noteCrossings, { rootMargin: NEAR_MARGIN });
    observer.observe(target);
    return () => {
      waiting.delete(target);
      observer?.unobserve(target);
    };
  }, [element, near]);
  return near;
}
