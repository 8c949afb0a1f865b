import { useCallback, useLayoutEffect, useRef } from 'react';
import type { Offset } from './listSlots';
import { slide } from './slide';

/**
 * Slides the element the returned ref is set on whenever `offset` (already its transform) changes. Null
 * means no drag is on: the element stands still at once.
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
    if (x === null || y === null) {
      for (const animation of running.current) animation.cancel();
      running.current = [];
      return;
    }
    const animation = from && node.current ? slide(node.current, from, { x, y }) : null;
    if (animation) running.current = [...running.current.filter((known) => known.playState === 'running'), animation];
  }, [x, y]);

  return useCallback((element: HTMLElement | null) => {
    node.current = element;
  }, []);
}
