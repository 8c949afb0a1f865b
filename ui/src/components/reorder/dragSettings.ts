import {
  MouseSensor,
  TouchSensor,
  useSensor,
  useSensors,
  type Announcements,
  type ScreenReaderInstructions,
  type UniqueIdentifier,
} from '@dnd-kit/core';
import { useMemo } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { ListKeyboardSensor } from './ListKeyboardSensor';

/**
 * Pointer after 6 px of movement; touch after a 180 ms press that moved at most 6 px; keyboard on the
 * handle, stepping over the list's own positions. A keyboard step that leaves the middle of the window
 * scrolls the page at once: a smooth scroll sends a dozen scroll events for one step.
 */
export function useReorderSensors() {
  return useSensors(
    useSensor(MouseSensor, { activationConstraint: { distance: 6 } }),
    useSensor(TouchSensor, { activationConstraint: { delay: 180, tolerance: 6 } }),
    useSensor(ListKeyboardSensor, { scrollBehavior: 'auto' }),
  );
}

export interface DragLabels {
  /** The name of an entry as the screen reader says it. */
  nameOf: (id: UniqueIdentifier) => string;
  /** The 1-based position of an entry, when it has one. */
  positionOf: (id: UniqueIdentifier) => number | null;
  /**
   * For a list that works out itself which entry the dragged one is over (the toolkit then sees no
   * target): the entry (or drop area) under it at the drop. The list says each new target itself
   * (`movedOver`).
   */
  ownTarget?: { current: () => UniqueIdentifier | null };
}

/** The spoken instructions and announcements of a drag, in the current language. */
export function useDragAccessibility({ nameOf, positionOf, ownTarget }: DragLabels): {
  announcements: Announcements;
  screenReaderInstructions: ScreenReaderInstructions;
  /** What is said when the dragged entry `id` comes over `over`. */
  movedOver: (id: UniqueIdentifier, over: UniqueIdentifier) => string;
} {
  const t = useTranslation();
  return useMemo(() => {
    const say = (key: string, id: UniqueIdentifier, position: number | null) =>
      t(key).replace('{title}', nameOf(id)).replace('{position}', String(position ?? ''));
    const fill = (key: string, id: UniqueIdentifier, over?: UniqueIdentifier) =>
      say(key, id, over === undefined ? positionOf(id) : positionOf(over));
    const announcements: Announcements = ownTarget
      ? {
          onDragStart: ({ active }) => fill('reorderList.pickedUp', active.id),
          onDragOver: () => undefined,
          onDragEnd: ({ active }) => {
            const over = ownTarget.current();
            return over === null ? say('reorderList.dropped', active.id, null) : fill('reorderList.dropped', active.id, over);
          },
          onDragCancel: ({ active }) => fill('reorderList.cancelled', active.id),
        }
      : {
          onDragStart: ({ active }) => fill('reorderList.pickedUp', active.id),
          onDragOver: ({ active, over }) =>
            over ? fill('reorderList.movedOver', active.id, over.id) : fill('reorderList.noTarget', active.id),
          onDragEnd: ({ active, over }) =>
            over ? fill('reorderList.dropped', active.id, over.id) : fill('reorderList.noTarget', active.id),
          onDragCancel: ({ active }) => fill('reorderList.cancelled', active.id),
        };
    return {
      screenReaderInstructions: { draggable: t('reorderList.instructions') },
      announcements,
      movedOver: (id: UniqueIdentifier, over: UniqueIdentifier) => fill('reorderList.movedOver', id, over),
    };
  }, [t, nameOf, positionOf, ownTarget]);
}
