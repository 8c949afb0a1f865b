import { useDraggable } from '@dnd-kit/core';
import { useCallback, useLayoutEffect, useMemo, useRef } from 'react';
import type { ListDragStore } from './listDragStore';
import type { ListEntryData } from './listKeyboard';
import type { Offset } from './listSlots';
import type { HandleProps } from './ReorderHandle';
import { slide, stopSlide } from './slide';

/**
 * One entry of a list whose drag state `store` keeps: a draggable of the toolkit (its sensors, its
 * handle's attributes, focus given back after the drop) whose element the store measures and slides.
 * `roleDescription` is what a screen reader calls the handle (the toolkit's default: "draggable").
 */
export function useListEntry(id: string, store: ListDragStore, disabled: boolean, roleDescription?: string) {
  const data = useMemo<ListEntryData>(() => ({ reorderList: store }), [store]);
  const attributes = useMemo(() => (roleDescription ? { roleDescription } : undefined), [roleDescription]);
  const draggable = useDraggable({ id, disabled, data, attributes });
  const { setNodeRef, setActivatorNodeRef, listeners } = draggable;
  const ref = useCallback(
    (node: HTMLElement | null) => {
      setNodeRef(node);
      store.setNode(id, node);
    },
    [setNodeRef, store, id],
  );
  const handleProps = useMemo<HandleProps>(
    () => (disabled ? {} : { ...draggable.attributes, ...listeners, ref: setActivatorNodeRef }),
    [disabled, draggable.attributes, listeners, setActivatorNodeRef],
  );
  return { ref, handleProps, transform: draggable.transform, isDragging: draggable.isDragging };
}

const NOWHERE: Offset = { x: 0, y: 0 };

/**
 * The dragged entry `id` is drawn moved by `drawn` (null once it is no longer dragged): on a keyboard step
 * it slides there from where it was drawn; a pointer's drag is followed at once, and the drop puts it
 * back at once.
 */
export function useDraggedSlide(store: ListDragStore, id: string, drawn: Offset | null) {
  const last = useRef<Offset | null>(null);
  const dragged = drawn !== null;
  // Rounded as the toolkit rounds the transform it writes.
  const x = Math.round(drawn?.x ?? 0);
  const y = Math.round(drawn?.y ?? 0);
  useLayoutEffect(() => {
    const before = last.current;
    last.current = dragged ? { x, y } : null;
    const node = store.nodeOf(id);
    if (!node) return;
    if (dragged && store.byKeyboard) slide(node, before ?? NOWHERE, { x, y });
    else stopSlide(node);
  }, [store, id, dragged, x, y]);
}
