import {
  getClientRect,
  getScrollableAncestors,
  KeyboardCode,
  KeyboardSensor,
  type ClientRect,
  type KeyboardCodes,
  type KeyboardSensorOptions,
  type MeasuringConfiguration,
  type SensorInstance,
  type SensorProps,
} from '@dnd-kit/core';
import type { ListDragStore } from './listDragStore';
import { arrowDirection, keyboardStep, listOf } from './listKeyboard';
import type { Offset } from './listSlots';

/** The toolkit's keyboard sensor's keys. */
const KEYS: KeyboardCodes = {
  start: [KeyboardCode.Space, KeyboardCode.Enter],
  cancel: [KeyboardCode.Esc],
  end: [KeyboardCode.Space, KeyboardCode.Enter, KeyboardCode.Tab],
};

/**
 * The keyboard's drag of a reorderable list (or a board of lists): the toolkit's keys and activation on
 * the handle, but an arrow moves the list's own drag state on the key press itself. The toolkit hears of
 * the lift, the drop and the cancel (its announcements, its focus given back to the handle), never of a
 * step: a step draws nothing in React and runs none of its effects.
 *
 * A long list scrolls as with the toolkit's keyboard sensor: a step that would take the dragged entry past
 * the middle of a scrolling container, in the arrow's direction, scrolls the container by the step
 * instead (the entry stays where it is on screen while the list moves under it), as far as it can.
 */
export class ListKeyboardSensor implements SensorInstance {
  static activators = KeyboardSensor.activators;

  autoScrollEnabled = false;
  private readonly store: ListDragStore | null;
  private ancestors: Element[] = [];
  private scrollAtStart: Offset[] = [];
  /** The scrolling since the start that the dragged entry's movement already counts. */
  private scrollCounted: Offset = { x: 0, y: 0 };
  private timer: ReturnType<typeof setTimeout> | undefined;
  private scrollCheck: ReturnType<typeof setTimeout> | undefined;
  /** A step scrolled: its own scroll event is coming, with nothing new to follow. */
  private ownScrollEvent = false;

  constructor(private readonly props: SensorProps<KeyboardSensorOptions>) {
    this.store = listOf(props.activeNode.data.current);
    const node = props.activeNode.node.current;
    if (node) scrollIntoViewIfNeeded(node);
    props.onStart({ x: 0, y: 0 });
    this.ancestors = node ? getScrollableAncestors(node) : [];
    this.scrollAtStart = this.ancestors.map(scrollOffset);
    for (const target of this.scrollTargets()) target.addEventListener('scroll', this.scrolled, { passive: true });
    window.addEventListener('resize', this.cancel);
    window.addEventListener('visibilitychange', this.cancel);
    // The key that lifted the entry is still on its way up the page: listen from the next task on.
    this.timer = setTimeout(() => document.addEventListener('keydown', this.keyDown));
  }

  private readonly keyDown = (event: KeyboardEvent) => {
    const keys = this.props.options.keyboardCodes ?? KEYS;
    if (keys.end.includes(event.code)) return this.finish(event, this.props.onEnd);
    if (keys.cancel.includes(event.code)) return this.finish(event, this.props.onCancel);
    const direction = arrowDirection(event.code);
    const store = this.store;
    if (!direction || !store) return;
    event.preventDefault();
    const delta = keyboardStep(store, direction);
    if (!delta) return;
    this.scrollFor(store, delta, event.code);
    const scrolled = this.scrollSinceStart();
    if (scrolled.x !== this.scrollCounted.x || scrolled.y !== this.scrollCounted.y) this.ownScrollEvent = true;
    this.scrollCounted = scrolled;
    store.stepTo(delta);
  };

  /**
   * Any other scrolling (a wheel, a scroll bar) leaves the dragged entry where it is on screen, as the
   * toolkit's drag does: the list moves under it, and so does its target. A scroll event comes early in a
   * frame, before the frame has styled and laid out what the last step wrote: the scroll is read in a
   * task after it, where reading it does not force that work on the spot.
   */
  private readonly scrolled = () => {
    if (this.ownScrollEvent) this.ownScrollEvent = false;
    else this.scrollCheck ??= setTimeout(this.followScroll);
  };

  private readonly followScroll = () => {
    this.scrollCheck = undefined;
    const store = this.store;
    if (!store?.active) return;
    const now = this.scrollSinceStart();
    const counted = this.scrollCounted;
    if (now.x === counted.x && now.y === counted.y) return;
    this.scrollCounted = now;
    store.stepTo({ x: store.delta.x + now.x - counted.x, y: store.delta.y + now.y - counted.y });
  };

  private readonly cancel = (event: Event) => this.finish(event, this.props.onCancel);

  private finish(event: Event, then: () => void) {
    event.preventDefault();
    clearTimeout(this.timer);
    clearTimeout(this.scrollCheck);
    document.removeEventListener('keydown', this.keyDown);
    window.removeEventListener('resize', this.cancel);
    window.removeEventListener('visibilitychange', this.cancel);
    for (const target of this.scrollTargets()) target.removeEventListener('scroll', this.scrolled);
    then();
  }

  /** Where each scrolling container's scroll events arrive: the window for the page's own. */
  private scrollTargets(): (Element | Window)[] {
    return this.ancestors.map((container) => (container === document.scrollingElement ? window : container));
  }

  /** How far the scrolling containers have scrolled since the drag started, together. */
  private scrollSinceStart(): Offset {
    return this.ancestors.reduce(
      (sum, container, index) => {
        const now = scrollOffset(container);
        const start = this.scrollAtStart[index]!;
        return { x: sum.x + now.x - start.x, y: sum.y + now.y - start.y };
      },
      { x: 0, y: 0 },
    );
  }

  /** The toolkit's keyboard scrolling, for a step of the dragged entry to `delta`. Everything is read first. */
  private scrollFor(store: ListDragStore, delta: Offset, code: string) {
    const origin = store.slotsNow[store.fromIndex];
    if (!origin) return;
    // The entry's place on screen after the step: where it was measured, moved by the drag, less the
    // scrolling since.
    const scrolled = this.scrollSinceStart();
    const step = { x: delta.x - store.delta.x, y: delta.y - store.delta.y };
    const next = { x: origin.left + delta.x - scrolled.x, y: origin.top + delta.y - scrolled.y };
    const behavior = this.props.options.scrollBehavior ?? 'smooth';
    for (const container of this.ancestors) {
      const rect = scrollElementRect(container);
      const now = scrollOffset(container);
      const max = maxScroll(container);
      for (const axis of AXES) {
        const by = scrollAlong(axis, code, rect, now, max, next, step);
        if (by === null) continue;
        if (by) container.scrollBy({ [axis.option]: by, behavior });
        return;
      }
    }
  }
}

/** The two ways a container scrolls, with the arrows that go forward and back along each. */
const AXES = [
  { axis: 'x', option: 'left', forward: KeyboardCode.Right, back: KeyboardCode.Left, start: 'left', end: 'right', size: 'width' },
  { axis: 'y', option: 'top', forward: KeyboardCode.Down, back: KeyboardCode.Up, start: 'top', end: 'bottom', size: 'height' },
] as const;

type ScrollRect = ReturnType<typeof scrollElementRect>;

/**
 * The toolkit's rule for one axis: when the arrow goes along it, the container can still scroll that way
 * and the entry's next place (`next`, on screen) leaves the half of the container ahead of it, the
 * container scrolls by the step, or as far as it can. The scroll, or null when this axis does not scroll.
 */
function scrollAlong(
  { axis, forward, back, start, end, size }: (typeof AXES)[number],
  code: string,
  rect: ScrollRect,
  now: Offset,
  max: Offset,
  next: Offset,
  step: Offset,
): number | null {
  const ahead = code === forward;
  if (!ahead && code !== back) return null;
  if (ahead ? now[axis] >= max[axis] : now[axis] <= 0) return null;
  const low = ahead ? rect[start] : rect[start] + rect[size] / 2;
  const high = ahead ? rect[end] - rect[size] / 2 : rect[end];
  if (Math.min(high, Math.max(low, next[axis])) === next[axis]) return null;
  const to = now[axis] + step[axis];
  const reachable = ahead ? to <= max[axis] : to >= 0;
  return reachable ? step[axis] : (ahead ? max[axis] : 0) - now[axis];
}

/**
 * The drag context's measuring for a list with this sensor: a keyboard drag is the list's own, so the
 * toolkit neither measures the dragged entry nor, without that measure, follows the page's scrolling
 * (each scroll event was a render of the drag context). Pointer and touch drags are measured as usual.
 */
export function listDragMeasuring(store: ListDragStore): MeasuringConfiguration {
  return {
    draggable: {
      measure: (element) => (store.byKeyboard ? null : getClientRect(element, { ignoreTransform: true })) as ClientRect,
    },
  };
}

/** How far a scrolling container (the page's own included) is scrolled. */
function scrollOffset(container: Element): Offset {
  return { x: container.scrollLeft, y: container.scrollTop };
}

/** How far a container can scroll, as the toolkit works it out. */
function maxScroll(container: Element): Offset {
  const page = container === document.scrollingElement;
  const width = page ? window.innerWidth : container.clientWidth;
  const height = page ? window.innerHeight : container.clientHeight;
  return { x: container.scrollWidth - width, y: container.scrollHeight - height };
}

/** A container's box on screen: the window for the page's own scrolling. */
function scrollElementRect(container: Element) {
  if (container === document.scrollingElement) {
    const { innerWidth, innerHeight } = window;
    return { top: 0, left: 0, right: innerWidth, bottom: innerHeight, width: innerWidth, height: innerHeight };
  }
  const { top, left, right, bottom } = container.getBoundingClientRect();
  return { top, left, right, bottom, width: container.clientWidth, height: container.clientHeight };
}

/** The toolkit's lift brings an entry out of sight to the middle of the window first. */
function scrollIntoViewIfNeeded(element: HTMLElement) {
  if (getScrollableAncestors(element, 1).length === 0) return;
  const { top, left, bottom, right } = getClientRect(element);
  if (bottom <= 0 || right <= 0 || top >= window.innerHeight || left >= window.innerWidth) {
    element.scrollIntoView({ block: 'center', inline: 'center' });
  }
}
