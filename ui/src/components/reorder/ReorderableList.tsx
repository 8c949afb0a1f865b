import {
  DndContext,
  type CollisionDetection,
  type DragEndEvent,
  type DragMoveEvent,
  type DragStartEvent,
  type Modifier,
  type UniqueIdentifier,
} from '@dnd-kit/core';
import { CSS } from '@dnd-kit/utilities';
import { memo, useCallback, useMemo, useState, type ReactNode } from 'react';
import { containSlideEvents, SLIDE } from './slide';
import { useDragAccessibility, useReorderSensors } from './dragSettings';
import { ListDragStore } from './listDragStore';
import { listDragMeasuring } from './ListKeyboardSensor';
import type { HandleProps } from './ReorderHandle';
import { useListEntry } from './useListEntry';

export interface ReorderMove {
  fromIndex: number;
  toIndex: number;
  activeId: string;
}

export interface ReorderRenderArgs<T> {
  item: T;
  index: number;
  isDragging: boolean;
  /** Empty while the list is disabled. */
  handleProps: HandleProps;
}

export interface ReorderableListProps<T extends { id: string }> {
  items: readonly T[];
  onReorder: (items: T[], move: ReorderMove) => void;
  children: (args: ReorderRenderArgs<T>) => ReactNode;
  /** The entry's name in the spoken announcements. */
  itemLabel: (item: T) => string;
  className?: string;
  disabled?: boolean;
  strategy?: 'vertical' | 'rect';
  modifiers?: Modifier[];
}

/** The list works out itself which entry the dragged one is over: the toolkit sees no droppable. */
const NO_COLLISIONS: CollisionDetection = () => [];

/** The entries with the dragged one moved from its index to the target's; null when nothing moves. */
export function reorderedItems<T extends { id: string }>(
  items: readonly T[],
  activeId: UniqueIdentifier,
  overId: UniqueIdentifier | null | undefined,
): { items: T[]; move: ReorderMove } | null {
  if (overId === null || overId === undefined || overId === activeId) return null;
  const fromIndex = items.findIndex((item) => item.id === activeId);
  const toIndex = items.findIndex((item) => item.id === overId);
  if (fromIndex < 0 || toIndex < 0) return null;
  const next = [...items];
  const [moved] = next.splice(fromIndex, 1);
  next.splice(toIndex, 0, moved!);
  return { items: next, move: { fromIndex, toIndex, activeId: String(activeId) } };
}

/**
 * A list whose entries are dragged into a new order by pointer, touch or keyboard. It never changes its
 * own order: the caller applies what `onReorder` reports (and undoes it on failure).
 *
 * Each entry is a draggable of the toolkit (its sensors, activation and announcements), but the list
 * itself measures its entries when a drag starts and works out from the drag's movement which one the
 * dragged entry is over. The toolkit's sortable entries all draw again whenever that target changes;
 * here a pointer's step draws again only the dragged entry, a keyboard step (the list's own sensor)
 * draws nothing, and the list writes the slides of the one or two entries whose slide changes straight
 * on their elements.
 */
export function ReorderableList<T extends { id: string }>({
  items,
  onReorder,
  children,
  itemLabel,
  className = '',
  disabled = false,
  strategy = 'vertical',
  modifiers,
}: ReorderableListProps<T>) {
  const sensors = useReorderSensors();
  const [store] = useState(() => new ListDragStore());
  store.layout = strategy;
  const nameOf = useCallback(
    (id: UniqueIdentifier) => {
      const item = items.find((entry) => entry.id === id);
      return item ? itemLabel(item) : '';
    },
    [items, itemLabel],
  );
  const positionOf = useCallback(
    (id: UniqueIdentifier) => {
      const index = items.findIndex((entry) => entry.id === id);
      return index < 0 ? null : index + 1;
    },
    [items],
  );
  const ownTarget = useMemo(() => ({ current: () => store.targetId }), [store]);
  const measuring = useMemo(() => listDragMeasuring(store), [store]);
  const { movedOver, ...accessibility } = useDragAccessibility({ nameOf, positionOf, ownTarget });
  store.onNewTarget = (id, over) => store.announce(movedOver(id, over));

  const onDragStart = ({ active, activatorEvent }: DragStartEvent) => {
    containSlideEvents();
    store.begin(
      items.map((item) => item.id),
      String(active.id),
      activatorEvent instanceof KeyboardEvent,
    );
  };
  const onDragMove = ({ delta }: DragMoveEvent) => store.followPointer(delta);
  const onDragEnd = ({ active }: DragEndEvent) => {
    store.end();
    const result = reorderedItems(items, active.id, store.targetId);
    if (result) onReorder(result.items, result.move);
  };

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={NO_COLLISIONS}
      modifiers={modifiers}
      measuring={measuring}
      accessibility={accessibility}
      onDragStart={onDragStart}
      onDragMove={onDragMove}
      onDragEnd={onDragEnd}
      onDragCancel={() => store.end()}
    >
      <ul ref={store.setList} className={className}>
        {items.map((item, index) => (
          <ListEntry key={item.id} id={item.id} store={store} disabled={disabled}>
            {(isDragging, handleProps) => children({ item, index, isDragging, handleProps })}
          </ListEntry>
        ))}
      </ul>
    </DndContext>
  );
}

type EntryRender = (isDragging: boolean, handleProps: HandleProps) => ReactNode;

function ListEntry({
  id,
  store,
  disabled,
  children,
}: {
  id: string;
  store: ListDragStore;
  disabled: boolean;
  children: EntryRender;
}) {
  const { ref, handleProps, transform, isDragging } = useListEntry(id, store, disabled);
  // The dragged entry follows a pointer at once and slides on a keyboard step; the list moves the others.
  const style = isDragging
    ? { transform: CSS.Translate.toString(transform), transition: store.byKeyboard ? SLIDE : undefined }
    : undefined;
  return (
    <li
      ref={ref}
      className="dw-sortable-item w-full"
      data-dragging={isDragging ? 'true' : 'false'}
      style={style}
    >
      <EntryContent render={children} isDragging={isDragging} handleProps={handleProps} />
    </li>
  );
}

/**
 * The dragged entry hears each step of a pointer's drag, but only its frame moves: its content is drawn again only
 * when the entry itself changes (its item, its dragging state or its handle).
 */
const EntryContent = memo(function EntryContent({
  render,
  isDragging,
  handleProps,
}: {
  render: EntryRender;
  isDragging: boolean;
  handleProps: HandleProps;
}) {
  return <>{render(isDragging, handleProps)}</>;
});
