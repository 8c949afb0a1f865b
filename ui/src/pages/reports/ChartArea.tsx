import { useEffect, useRef, useState, type ReactElement } from 'react';
import { flushSync } from 'react-dom';
import { useDrawTurn } from './drawTurns';
import { useNearScreen } from './nearScreen';

export interface ChartSize {
  width: number;
  height: number;
}

/** What a chart is drawn with: its box's size, and whether the pointer or focus has been on it. */
export interface ChartDrawing extends ChartSize {
  /**
   * False until the pointer first enters the chart or it takes focus: the toolkit's tooltip measures
   * itself and follows the pointer, which a chart nobody has pointed at does not need.
   */
  interactive: boolean;
}

const sizeOf = (box: HTMLElement): ChartSize => ({ width: box.clientWidth, height: box.clientHeight });

// One observer for every chart box. Its notes come after the page's layout, so a box's size is known
// without forcing a layout in the middle of a drawing turn; once a chart is drawn, the charts whose
// size changed are drawn again after the boxes stop changing for RESIZE_DELAY_MS.
const RESIZE_DELAY_MS = 200;

interface WatchedBox {
  /** The size at the last layout, once the observer has told it. */
  size: ChartSize | null;
  drawn: boolean;
  redraw: (size: ChartSize) => void;
}

const watched = new Map<Element, WatchedBox>();
let observer: ResizeObserver | null = null;
let resizeTimer: number | undefined;

function noteSizes(entries: ResizeObserverEntry[]) {
  let drawnBoxChanged = false;
  for (const entry of entries) {
    const box = watched.get(entry.target);
    if (!box) continue;
    box.size = sizeOf(entry.target as HTMLElement);
    drawnBoxChanged ||= box.drawn;
  }
  if (!drawnBoxChanged) return;
  window.clearTimeout(resizeTimer);
  resizeTimer = window.setTimeout(() => {
    for (const box of watched.values()) if (box.drawn && box.size) box.redraw(box.size);
  }, RESIZE_DELAY_MS);
}

function watch(element: HTMLElement, box: WatchedBox) {
  watched.set(element, box);
  if (typeof ResizeObserver === 'undefined') return;
  observer ??= new ResizeObserver(noteSizes);
  observer.observe(element);
}

function unwatch(element: HTMLElement) {
  watched.delete(element);
  observer?.unobserve(element);
}

const sameSize = (a: ChartSize, b: ChartSize) => a.width === b.width && a.height === b.height;

/** Notes the box as drawn (the observer redraws it from now on) and answers the size to draw it at. */
function drawnSize(element: HTMLElement): ChartSize {
  const watchedBox = watched.get(element);
  if (watchedBox) watchedBox.drawn = true;
  return watchedBox?.size ?? sizeOf(element);
}

/** The box a chart fills, drawn at the box's size when its turn comes; the box keeps its size meanwhile. */
export function ChartArea({ children }: { children: (drawing: ChartDrawing) => ReactElement }) {
  const box = useRef<HTMLDivElement>(null);
  const [size, setChartSize] = useState<ChartSize | null>(null);
  const [interactive, setInteractive] = useState(false);
  const waitedForLayout = useRef(false);
  const drawn = size !== null;

  useEffect(() => {
    const element = box.current;
    if (!element) return;
    watch(element, {
      size: null,
      drawn: false,
      redraw: (next) => setChartSize((current) => (current && sameSize(current, next) ? current : next)),
    });
    return () => unwatch(element);
  }, []);

  // A chart far down the page waits until the reader comes near it: its box keeps its size meanwhile,
  // and its table of values is there for screen readers all along.
  const near = useNearScreen(box);
  useDrawTurn(() => {
    const element = box.current;
    if (!element) return;
    const watchedBox = watched.get(element);
    // Reading the box before the observer has told its size would force a layout of the whole page
    // in the middle of the turn: the turn waits for one frame instead (a box of no size is never told).
    if (watchedBox && !watchedBox.size && observer && !waitedForLayout.current) {
      waitedForLayout.current = true;
      return false;
    }
    const next = drawnSize(element);
    // Drawn already when keyboard focus reached it first.
    setChartSize((current) => current ?? next);
  }, near);

  // The drawing is a stop of the keyboard's tab order: while it waits, a stand-in holds its place,
  // and focus reaching the stand-in draws the chart at once and moves on to the drawing.
  const drawForFocus = () => {
    const element = box.current;
    if (!element) return;
    flushSync(() => setChartSize(drawnSize(element)));
    element.querySelector<HTMLElement | SVGElement>('[tabindex="0"]')?.focus();
  };

  const engage = () => setInteractive(true);

  // Marked while it waits, so that whoever reads the page can tell the charts still to come. A box off
  // the screen is not styled, laid out or painted until it comes near.
  return (
    <div
      ref={box}
      className="relative h-full w-full [content-visibility:auto]"
      data-chart-waiting={drawn ? undefined : ''}
      onPointerEnter={interactive ? undefined : engage}
      onFocus={interactive ? undefined : engage}
    >
      {/* Placed out of the flow, so that the drawing never widens the box it was sized from. */}
      {size && size.width > 0 && size.height > 0 ? (
        <div className="absolute inset-0">{children({ ...size, interactive })}</div>
      ) : null}
      {drawn ? null : <span className="absolute" tabIndex={0} onFocus={drawForFocus} />}
    </div>
  );
}
