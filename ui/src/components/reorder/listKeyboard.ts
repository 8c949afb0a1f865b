import type { KeyboardCoordinateGetter } from '@dnd-kit/core';
import { ListDragStore } from './listDragStore';
import { closestSlot, deltaOnto, keyboardTarget, type ArrowDirection } from './listSlots';

const DIRECTIONS: Record<string, ArrowDirection> = { ArrowDown: 'down', ArrowUp: 'up', ArrowLeft: 'left', ArrowRight: 'right' };

/** The drag data a reorderable list's entries carry: the list's own drag state. */
export interface ListEntryData {
  reorderList: ListDragStore;
}

function listOf(data: unknown): ListDragStore | null {
  const store = (data as Partial<ListEntryData> | undefined)?.reorderList;
  return store instanceof ListDragStore ? store : null;
}

/**
 * Keyboard steps. An entry of a reorderable list (or board of lists) moves onto the next entry or drop
 * area in the arrow's direction, from the positions measured when the drag started.
 */
export const reorderKeyboardCoordinates: KeyboardCoordinateGetter = (event, args) => {
  const store = listOf(args.context.active?.data.current);
  if (!store) return undefined;
  const direction = DIRECTIONS[event.code];
  if (!direction) return undefined;
  event.preventDefault();
  if (!store.active) return undefined;
  const slots = store.slotsNow;
  // The toolkit's own view of the movement is set as soon as a step is drawn; the list hears of it a
  // moment later, and a press can come in between.
  const delta = args.context.scrollAdjustedTranslate ?? store.delta;
  const target = closestSlot(slots, store.fromIndex, delta);
  const next = keyboardTarget(slots, store.fromIndex, target, delta, direction);
  if (next === null) return undefined;
  const wanted = deltaOnto(slots, store.fromIndex, next, store.inOwnList(next));
  const { currentCoordinates } = args;
  return { x: currentCoordinates.x + wanted.x - delta.x, y: currentCoordinates.y + wanted.y - delta.y };
};
