import type { Offset } from './listSlots';

/*
 * How list entries slide aside, and how a keyboard step moves the dragged one: 200 ms, eased, from where
 * the entry is drawn now to its new place. The slides are script-made animations rather than CSS
 * transitions: a transition sends run, start, end and cancel events through the page's whole event
 * dispatch (React listens for them at the root), and a drag starts and cuts short a slide on every step.
 * An animation sends none. The caller writes the entry's new transform itself; the animation only draws
 * the way there, so the entry stands at its place wherever the animation is not running (and in jsdom,
 * which has no animations).
 */

const DURATION_MS = 200;
const EASING = 'ease';

interface RunningSlide {
  animation: Animation;
  from: Offset;
  to: Offset;
}

const running = new WeakMap<Element, RunningSlide>();
let reducedMotion: MediaQueryList | null | undefined;

/** Whether the user asked for less motion: then entries take their places at once, as with no slide. */
function motionReduced(): boolean {
  if (reducedMotion === undefined) {
    reducedMotion = typeof window !== 'undefined' && window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  }
  return reducedMotion?.matches ?? false;
}

export function translate({ x, y }: Offset): string {
  return `translate3d(${x}px, ${y}px, 0)`;
}

/** Where a running slide draws its entry now. */
function drawnAt({ animation, from, to }: RunningSlide): Offset {
  const progress = animation.effect?.getComputedTiming().progress ?? 1;
  return { x: from.x + (to.x - from.x) * progress, y: from.y + (to.y - from.y) * progress };
}

/**
 * Slides `node` to `to`, its new transform, from `from` (its transform until now) or, when a slide of it
 * is still running, from where that slide draws it.
 */
export function slide(node: HTMLElement, from: Offset, to: Offset) {
  if (typeof node.animate !== 'function' || motionReduced()) return;
  const before = running.get(node);
  const start = before && before.animation.playState === 'running' ? drawnAt(before) : from;
  before?.animation.cancel();
  if (start.x === to.x && start.y === to.y) {
    running.delete(node);
    return;
  }
  const animation = node.animate([{ transform: translate(start) }, { transform: translate(to) }], { duration: DURATION_MS, easing: EASING });
  running.set(node, { animation, from: start, to });
}

/** Ends `node`'s slide, if one runs: it stands at once where its transform puts it. */
export function stopSlide(node: HTMLElement) {
  running.get(node)?.animation.cancel();
  running.delete(node);
}
