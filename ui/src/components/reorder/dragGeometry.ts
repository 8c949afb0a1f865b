import {
  getScrollableAncestors,
  KeyboardCode,
  type ClientRect,
  type Collision,
  type CollisionDetection,
  type DroppableContainer,
  type KeyboardCoordinateGetter,
} from '@dnd-kit/core';
import { hasSortableData, type SortingStrategy } from '@dnd-kit/sortable';

/*
 * The toolkit's droppable rectangles work out `left` and `top` on every read from the scroll offsets of
 * each scrollable ancestor, and reading a scroll offset brings the page's layout up to date first. A
 * collision pass over a long list reads them a hundred times, and the sorting strategy of every entry a
 * few more, on passes that follow a commit, so every step paid for forced style and layout passes inside
 * the script. A rectangle's position is read once here and kept until a scroll event says the page moved
 * under it. A drag step that scrolls the page itself (the keyboard's, or the auto-scroller's) is seen one
 * frame later, when its scroll event comes: the target changes then. The toolkit makes new rectangles
 * whenever it measures again, so a kept position never outlives its measurement.
 */

interface Position {
  epoch: number;
  left: number;
  top: number;
}

let scrollEpoch = 0;
let listening = false;
const positions = new WeakMap<ClientRect, Position>();
const ancestors = new WeakMap<ClientRect, Element[]>();

function positionOf(rect: ClientRect): Position {
  if (!listening && typeof window !== 'undefined') {
    // Any scroll, of the page or of a box inside it, makes every kept position stale.
    window.addEventListener('scroll', () => (scrollEpoch += 1), { capture: true, passive: true });
    listening = true;
  }
  const known = positions.get(rect);
  if (known && known.epoch === scrollEpoch) return known;
  const fresh = { epoch: scrollEpoch, left: rect.left, top: rect.top };
  positions.set(rect, fresh);
  return fresh;
}

interface KeptRects {
  epoch: number;
  rects: ClientRect[];
}

const keptLists = new WeakMap<ClientRect[], KeptRects>();

/** A list's rectangles as plain copies at their kept positions (one copy per list, shared by its entries). */
function keptRects(rects: ClientRect[]): ClientRect[] {
  const known = keptLists.get(rects);
  if (known && known.epoch === scrollEpoch) return known.rects;
  const copies = rects.map((rect) => {
    if (!rect) return rect;
    const { left, top } = positionOf(rect);
    return { left, top, width: rect.width, height: rect.height, right: left + rect.width, bottom: top + rect.height };
  });
  keptLists.set(rects, { epoch: scrollEpoch, rects: copies });
  return copies;
}

/**
 * A sorting strategy (how far each entry slides aside) working on kept positions: every entry of the list
 * runs it on every step, and the toolkit's strategies read the live rectangles several times each.
 */
export function withKeptRects(strategy: SortingStrategy): SortingStrategy {
  return (args) => strategy({ ...args, rects: keptRects(args.rects) });
}

const byValue = (a: Collision, b: Collision) => (a.data?.value as number) - (b.data?.value as number);

/** The toolkit's `closestCenter` (the droppable whose centre is nearest the dragged rectangle's centre), over kept positions. */
export const closestCenterOfKeptRects: CollisionDetection = ({ collisionRect, droppableRects, droppableContainers }) => {
  const x = collisionRect.left + collisionRect.width / 2;
  const y = collisionRect.top + collisionRect.height / 2;
  const collisions: Collision[] = [];
  for (const container of droppableContainers) {
    const rect = droppableRects.get(container.id);
    if (!rect) continue;
    const { left, top } = positionOf(rect);
    const value = Math.hypot(left + rect.width / 2 - x, top + rect.height / 2 - y);
    collisions.push({ id: container.id, data: { droppableContainer: container, value } });
  }
  return collisions.sort(byValue);
};

/** The mean distance between the four corners of two rectangles (the toolkit's `closestCorners` measure). */
function cornerDistance(a: { left: number; top: number; width: number; height: number }, b: Position, rect: ClientRect) {
  const dx = b.left - a.left;
  const dy = b.top - a.top;
  const dw = rect.width - a.width;
  const dh = rect.height - a.height;
  const sum = Math.hypot(dx, dy) + Math.hypot(dx + dw, dy) + Math.hypot(dx, dy + dh) + Math.hypot(dx + dw, dy + dh);
  return Number((sum / 4).toFixed(4));
}

const ARROWS: string[] = [KeyboardCode.Down, KeyboardCode.Right, KeyboardCode.Up, KeyboardCode.Left];

/**
 * The toolkit's sortable keyboard steps (an arrow moves the entry onto the nearest entry in that
 * direction, by corners; the one it is over already is skipped), over kept positions, and with each
 * entry's scrollable ancestors looked up once per measurement instead of on every step.
 */
export const keptRectsKeyboardCoordinates: KeyboardCoordinateGetter = (event, { context }) => {
  if (!ARROWS.includes(event.code)) return undefined;
  event.preventDefault();
  const { active, collisionRect, droppableRects, droppableContainers, over, scrollableAncestors } = context;
  if (!active || !collisionRect) return undefined;

  const from = collisionRect;
  const candidates: { container: DroppableContainer; value: number }[] = [];
  for (const container of droppableContainers.getEnabled()) {
    if (!container || container.disabled) continue;
    const rect = droppableRects.get(container.id);
    if (!rect) continue;
    const { left, top } = positionOf(rect);
    const ahead =
      (event.code === KeyboardCode.Down && from.top < top) ||
      (event.code === KeyboardCode.Up && from.top > top) ||
      (event.code === KeyboardCode.Left && from.left > left) ||
      (event.code === KeyboardCode.Right && from.left < left);
    if (ahead) candidates.push({ container, value: cornerDistance(from, { epoch: 0, left, top }, rect) });
  }
  candidates.sort((a, b) => a.value - b.value);
  let target = candidates[0]?.container;
  if (target && target.id === over?.id && candidates.length > 1) target = candidates[1]!.container;
  if (!target) return undefined;

  const activeDroppable = droppableContainers.get(active.id);
  const targetRect = droppableRects.get(target.id);
  const targetNode = target.node.current;
  if (!targetNode || !targetRect || !activeDroppable) return undefined;

  let targetAncestors = ancestors.get(targetRect);
  if (!targetAncestors) {
    targetAncestors = getScrollableAncestors(targetNode);
    ancestors.set(targetRect, targetAncestors);
  }
  const otherScroller = targetAncestors.some((element, index) => scrollableAncestors[index] !== element);
  const sameList = sameContainer(activeDroppable, target);
  const after = sameList && indexOf(activeDroppable) < indexOf(target);
  const { left, top } = positionOf(targetRect);
  const offset =
    otherScroller || !sameList
      ? { x: 0, y: 0 }
      : { x: after ? from.width - targetRect.width : 0, y: after ? from.height - targetRect.height : 0 };
  return offset.x && offset.y ? { x: left, y: top } : { x: left - offset.x, y: top - offset.y };
};

function sameContainer(a: DroppableContainer, b: DroppableContainer) {
  return hasSortableData(a) && hasSortableData(b) && a.data.current.sortable.containerId === b.data.current.sortable.containerId;
}

function indexOf(container: DroppableContainer) {
  return hasSortableData(container) ? container.data.current.sortable.index : -1;
}
