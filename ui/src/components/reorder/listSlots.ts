/*
 * Where the entries of a reorderable list sit, measured once when a drag starts, and what follows from it:
 * the entry the dragged one is over, how far each other entry slides aside, and where a keyboard step
 * takes the dragged one. A drag's movement arrives as a delta that already counts the scrolling since it
 * started, so the positions measured at the start hold for the whole drag. The rules are those of the
 * drag toolkit's closest-centre collision check, its sortable keyboard steps and its list and grid
 * sorting strategies, on these kept positions.
 */

export interface Slot {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Offset {
  x: number;
  y: number;
}

export type SlotLayout = 'vertical' | 'rect';

const NO_OFFSET: Offset = { x: 0, y: 0 };

const moved = (slot: Slot, delta: Offset): Slot => ({ ...slot, left: slot.left + delta.x, top: slot.top + delta.y });

/** The index of the slot whose centre is nearest the centre of slot `from` moved by `delta` (the first on a tie). */
export function closestSlot(slots: readonly Slot[], from: number, delta: Offset): number {
  const origin = slots[from];
  if (!origin) return -1;
  const x = origin.left + delta.x + origin.width / 2;
  const y = origin.top + delta.y + origin.height / 2;
  let best = -1;
  let bestDistance = Infinity;
  slots.forEach((slot, index) => {
    const distance = Math.hypot(slot.left + slot.width / 2 - x, slot.top + slot.height / 2 - y);
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  });
  return best;
}

/** How far the entry at `index` slides aside while the one at `from` is over `target`. */
export function slotShift(slots: readonly Slot[], layout: SlotLayout, from: number, target: number, index: number): Offset {
  if (index === from || from < 0 || target < 0) return NO_OFFSET;
  const between = (from < target && index > from && index <= target) || (from > target && index >= target && index < from);
  if (!between) return NO_OFFSET;
  if (layout === 'rect') {
    // Each entry between takes its neighbour's place towards the dragged entry's old one.
    const place = slots[from < target ? index - 1 : index + 1]!;
    const own = slots[index]!;
    return { x: place.left - own.left, y: place.top - own.top };
  }
  // In a column the entries between move by the dragged entry's height plus the gap beside them.
  const dragged = slots[from]!;
  return { x: 0, y: (from < target ? -1 : 1) * (dragged.height + gapBeside(slots, index, from < index)) };
}

/** The gap on the dragged entry's side of the entry at `index` (else on its other side). */
function gapBeside(slots: readonly Slot[], index: number, draggedBefore: boolean): number {
  const gapAfter = (at: number) => {
    const slot = slots[at];
    const next = slots[at + 1];
    return slot && next ? next.top - (slot.top + slot.height) : null;
  };
  const before = index > 0 ? gapAfter(index - 1) : null;
  const after = gapAfter(index);
  return (draggedBefore ? (before ?? after) : (after ?? before)) ?? 0;
}

export type ArrowDirection = 'up' | 'down' | 'left' | 'right';

/** The mean distance between the four corners of two rectangles of the same sizes' kind. */
function cornerDistance(a: Slot, b: Slot): number {
  const dx = b.left - a.left;
  const dy = b.top - a.top;
  const dw = b.width - a.width;
  const dh = b.height - a.height;
  return (Math.hypot(dx, dy) + Math.hypot(dx + dw, dy) + Math.hypot(dx, dy + dh) + Math.hypot(dx + dw, dy + dh)) / 4;
}

/**
 * The slot an arrow takes the dragged entry to: the nearest, by corners, of those ahead of where it is
 * now in that direction, passing over the one it is already over. Null at the end of the list.
 */
export function keyboardTarget(
  slots: readonly Slot[],
  from: number,
  target: number,
  delta: Offset,
  direction: ArrowDirection,
): number | null {
  const origin = slots[from];
  if (!origin) return null;
  const at = moved(origin, delta);
  const ahead = slots
    .map((slot, index) => ({ slot, index }))
    .filter(
      ({ slot }) =>
        (direction === 'down' && at.top < slot.top) ||
        (direction === 'up' && at.top > slot.top) ||
        (direction === 'left' && at.left > slot.left) ||
        (direction === 'right' && at.left < slot.left),
    )
    .map(({ slot, index }) => ({ index, distance: Number(cornerDistance(at, slot).toFixed(4)) }))
    .sort((a, b) => a.distance - b.distance);
  let next = ahead[0]?.index;
  if (next === target && ahead.length > 1) next = ahead[1]!.index;
  return next ?? null;
}

/**
 * The delta that lays the dragged entry (slot `from`) on slot `to`: on its top-left corner, or, moving
 * towards the end of its own list (`sameList`), with the far edges lined up (when only one size differs).
 */
export function deltaOnto(slots: readonly Slot[], from: number, to: number, sameList = true): Offset {
  const origin = slots[from]!;
  const slot = slots[to]!;
  const after = sameList && from < to;
  const offset = { x: after ? origin.width - slot.width : 0, y: after ? origin.height - slot.height : 0 };
  const corner = offset.x && offset.y ? slot : { ...slot, left: slot.left - offset.x, top: slot.top - offset.y };
  return { x: corner.left - origin.left, y: corner.top - origin.top };
}
