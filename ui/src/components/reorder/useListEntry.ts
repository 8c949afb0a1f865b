import { useDraggable } from '@dnd-kit/core';
import { useCallback, useMemo } from 'react';
import type { ListDragStore } from './listDragStore';
import type { ListEntryData } from './listKeyboard';
import type { HandleProps } from './ReorderHandle';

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
    // A disabled row keeps its handle as the activator, where focus returns after a keyboard drop.
    () => (disabled ? { ref: setActivatorNodeRef } : { ...draggable.attributes, ...listeners, ref: setActivatorNodeRef }),
    [disabled, draggable.attributes, listeners, setActivatorNodeRef],
  );
  return { ref, handleProps, transform: draggable.transform, isDragging: draggable.isDragging };
}
