import {
  DndContext,
  type DragEndEvent,
  type Modifier,
  type UniqueIdentifier,
} from '@dnd-kit/core';
import {
  rectSortingStrategy,
  SortableContext,
  useSortable,
  verticalListSortingStrategy,
} from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { memo, useCallback, useMemo, type ReactNode } from 'react';
import { closestCenterOfKeptRects, withKeptRects } from './dragGeometry';
import { useDragAccessibility, useReorderSensors } from './dragSettings';
import type { HandleProps } from './ReorderHandle';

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

const KEPT_VERTICAL_STRATEGY = withKeptRects(verticalListSortingStrategy);
const KEPT_RECT_STRATEGY = withKeptRects(rectSortingStrategy);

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
  const accessibility = useDragAccessibility({ nameOf, positionOf });

  const onDragEnd = ({ active, over }: DragEndEvent) => {
    const result = reorderedItems(items, active.id, over?.id);
    if (result) onReorder(result.items, result.move);
  };

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestCenterOfKeptRects}
      modifiers={modifiers}
      accessibility={accessibility}
      onDragEnd={onDragEnd}
    >
      <SortableContext
        items={items.map((item) => item.id)}
        strategy={strategy === 'rect' ? KEPT_RECT_STRATEGY : KEPT_VERTICAL_STRATEGY}
        disabled={disabled}
      >
        <ul className={className}>
          {items.map((item, index) => (
            <SortableEntry key={item.id} id={item.id} disabled={disabled}>
              {(isDragging, handleProps) => children({ item, index, isDragging, handleProps })}
            </SortableEntry>
          ))}
        </ul>
      </SortableContext>
    </DndContext>
  );
}

type EntryRender = (isDragging: boolean, handleProps: HandleProps) => ReactNode;

function SortableEntry({ id, disabled, children }: { id: string; disabled: boolean; children: EntryRender }) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging, isOver } =
    useSortable({ id, disabled });
  const handleProps = useMemo<HandleProps>(
    () => (disabled ? {} : { ...attributes, ...listeners, ref: setActivatorNodeRef }),
    [disabled, attributes, listeners, setActivatorNodeRef],
  );
  return (
    <li
      ref={setNodeRef}
      className="dw-sortable-item w-full"
      data-dragging={isDragging ? 'true' : 'false'}
      data-over={isOver && !isDragging ? 'true' : 'false'}
      style={{ transform: CSS.Translate.toString(transform), transition }}
    >
      <EntryContent render={children} isDragging={isDragging} handleProps={handleProps} />
    </li>
  );
}

/**
 * Every entry hears each step of a drag; only its frame moves. Its content is drawn again only when the
 * entry itself changes (its item, its dragging state or its handle), which keeps a step cheap in long lists.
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
