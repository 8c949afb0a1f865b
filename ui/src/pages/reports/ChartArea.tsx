import { cloneElement, useEffect, useRef, useState, type ReactElement } from 'react';
import { useDrawTurn } from './drawTurns';

export interface ChartSize {
  width: number;
  height: number;
}

const sizeOf = (box: HTMLElement): ChartSize => ({ width: box.clientWidth, height: box.clientHeight });

// One observer for every chart box: a chart is handed its box's size, and after the boxes stop
// changing for RESIZE_DELAY_MS each one whose size changed is drawn again.
const RESIZE_DELAY_MS = 200;
const watched = new Map<HTMLElement, (size: ChartSize) => void>();
let observer: ResizeObserver | null = null;
let resizeTimer: number | undefined;

function watch(box: HTMLElement, update: (size: ChartSize) => void) {
  if (typeof ResizeObserver === 'undefined') return;
  observer ??= new ResizeObserver(() => {
    window.clearTimeout(resizeTimer);
    resizeTimer = window.setTimeout(() => {
      for (const [element, apply] of watched) apply(sizeOf(element));
    }, RESIZE_DELAY_MS);
  });
  watched.set(box, update);
  observer.observe(box);
}

function unwatch(box: HTMLElement) {
  watched.delete(box);
  observer?.unobserve(box);
}

/** The box a chart fills, drawn at the box's size when its turn comes; the box keeps its size meanwhile. */
export function ChartArea({ children }: { children: ReactElement | ((size: ChartSize) => ReactElement) }) {
  const box = useRef<HTMLDivElement>(null);
  const [size, setChartSize] = useState<ChartSize | null>(null);
  const drawn = size !== null;

  useDrawTurn(() => {
    if (box.current) setChartSize(sizeOf(box.current));
  });

  useEffect(() => {
    const element = box.current;
    if (!drawn || !element) return;
    watch(element, (next) =>
      setChartSize((current) => (current && current.width === next.width && current.height === next.height ? current : next)),
    );
    return () => unwatch(element);
  }, [drawn]);

  // Marked while it waits, so that whoever reads the page can tell the charts still to come.
  return (
    <div ref={box} className="relative h-full w-full" data-chart-waiting={drawn ? undefined : ''}>
      {/* Placed out of the flow, so that the drawing never widens the box it was sized from. */}
      {size && size.width > 0 && size.height > 0 ? (
        <div className="absolute inset-0">{typeof children === 'function' ? children(size) : cloneElement(children as ReactElement<Partial<ChartSize>>, size)}</div>
      ) : null}
    </div>
  );
}
