import type { Offset } from './listSlots';

const SLIDE = { duration: 200, easing: 'ease', composite: 'add' } as const;

let reducedMotionQuery: MediaQueryList | null | undefined;

function reducedMotion(): boolean {
  if (reducedMotionQuery === undefined) {
    reducedMotionQuery = typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  }
  return reducedMotionQuery?.matches ?? false;
}

/**
 * Slides an element whose transform just went from offset `from` to `to`, from where it was shown. The
 * slide is an animation added on top of the transform rather than a CSS transition: a transition sends
 * three events per element, each carried through the page's whole event dispatch, on every step of a
 * drag. Slides started before one ends add up, so a change of course mid-slide does not jump.
 */
export function slide(element: HTMLElement, from: Offset, to: Offset): Animation | null {
  const dx = from.x - to.x;
  const dy = from.y - to.y;
  if ((!dx && !dy) || typeof element.animate !== 'function' || reducedMotion()) return null;
  return element.animate([{ transform: `translate3d(${dx}px, ${dy}px, 0)` }, { transform: 'translate3d(0, 0, 0)' }], SLIDE);
}
