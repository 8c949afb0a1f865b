import { ListDragStore } from './listDragStore';
import { deltaOnto, keyboardTarget, type ArrowDirection, type Offset } from './listSlots';

const DIRECTIONS: Record<string, ArrowDirection> = { ArrowDown: 'down', ArrowUp: 'up', ArrowLeft: 'left', ArrowRight: 'right' };

/** The drag data a reorderable list's entries carry: the list's own drag state. */
export interface ListEntryData {
  reorderList: ListDragStore;
}

/** The drag state of the list an entry with drag data `data` belongs to, if it is one. */
export function listOf(data: unknown): ListDragStore | null {
  const store = (data as Partial<ListEntryData> | undefined)?.reorderList;
  return store instanceof ListDragStore ? store : null;
}

/** The direction of an arrow key's `code`, else null. */
export function arrowDirection(code: string): ArrowDirection | null {
  return DIRECTIONS[code] ?? null;
}

/**
 * A keyboard step. The dragged entry of a reorderable list (or board of lists) moves onto the next entry
 * or drop area in the arrow's direction, from the positions measured when the drag started: the movement
 * (since the start, scrolling included) that lays it there, or null at the end of the way.
 */
export function keyboardStep(store: ListDragStore, direction: ArrowDirection): Offset | null {
  if (!store.active) return null;
  const slots = store.slotsNow;
  const next = keyboardTarget(slots, store.fromIndex, store.targetIndex, store.delta, direction);
  return next === null ? null : deltaOnto(slots, store.fromIndex, next, store.inOwnList(next));
}
