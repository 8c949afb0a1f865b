import { useCallback, useLayoutEffect, useRef } from 'react';
import type { Offset } from './listSlots';

const SLIDE = { duration: 200, easing: 'ease', composite: 'add' } as const;

const reducedMotion = () => typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;

/**
 * Slides an element to a new offset (already set as its transform) from where it was shown. The slide is
 * an animation added on top of the transform rather than a CSS transition: a transition sends three
 * events per element, each carried through the page's whole event dispatch, on every step of a drag.
 * Slides started before one ends add up, so a change of course mid-slide does not jump. Null means the
 * drag is over (or the element is the dragged one): it stands still at once.
 */
export function useSlide(offset: Offset | null): (node: HTMLElement | null) => void {
  const node = useRef<HTMLElement | null>(null);
  const shown = useRef<Offset | null>(null);
  const running = useRef<Animation[]>([]);
  const x = offset?.x ?? null;
  const y = offset?.y ?? null;

  useLayoutEffect(() => {
    const from = shown.current;
    shown.current = x === null || y === null ? null : { x, y };
    const element = node.current;
    if (x === null || y === null) {
      for (const animation of running.current) animation.cancel();
      running.current = [];
      return;
    }
    if (!from || !element || typeof element.animate !== 'function' || reducedMotion()) return;
    const dx = from.x - x;
    const dy = from.y - y;
    if (!dx && !dy) return;
    const animation = element.animate([{ transform: `translate3d(${dx}px, ${dy}px, 0)` }, { transform: 'translate3d(0, 0, 0)' }], SLIDE);
    running.current = [...running.current.filter((known) => known.playState === 'running'), animation];
  }, [x, y]);

  return useCallback((element: HTMLElement | null) => {
    node.current = element;
  }, []);
}
