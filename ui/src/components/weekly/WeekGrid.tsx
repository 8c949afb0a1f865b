import {
  DndContext,
  type CollisionDetection,
  type DragEndEvent,
  type DragMoveEvent,
  type DragStartEvent,
  type UniqueIdentifier,
} from '@dnd-kit/core';
import { CSS } from '@dnd-kit/utilities';
import { Plus } from 'lucide-react';
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { activitiesOfDay, splitTimedActivities, type WeeklyActivity } from '../../data/weeklyActivityRules';
import { CategoryBadge } from '../categories/CategoryBadge';
import { glyphClasses } from '../icons/Glyph';
import { useDragAccessibility, useReorderSensors } from '../reorder/dragSettings';
import { ListDragStore } from '../reorder/listDragStore';
import { listDragMeasuring } from '../reorder/ListKeyboardSensor';
import { ReorderHandle, type HandleProps } from '../reorder/ReorderHandle';
import { containSlideEvents, SLIDE } from '../reorder/slide';
import { TaskActionsMenu } from '../reorder/TaskActionsMenu';
import { useListEntry } from '../reorder/useListEntry';
import { formatGoalMinutes } from '../settings/goalForm';
import type { ActivityRowActions } from './activityRowTypes';
import { CompletionBox } from './CompletionBox';
import { WEEKDAY_FULL_KEYS } from './weekdayKeys';

const DAY_AREA = 'day-area:';

/** The grid works out itself what the dragged activity is over: the toolkit sees no droppable. */
const NO_COLLISIONS: CollisionDetection = () => [];

export interface WeekGridProps extends ActivityRowActions {
  activities: WeeklyActivity[];
  activeId: string | null;
  today: number;
  focusedMinutes: number[];
  goalMinutes: number[];
  busy: boolean;
  onAdd: (day: number) => void;
  onMove: (id: string, day: number, index: number) => void;
}

/**
 * Where a drop lands: the target's day and the dragged activity's index among that day's other untimed
 * activities, or null when nothing moves (no day, or the dragged activity itself as the target). On another
 * day it goes in before the target activity; inside its own day it takes the target's place, as in the day
 * lists, which is where the rows between showed it while they slid aside. A day's drop area is its end.
 */
export function dropDestination(
  activities: readonly WeeklyActivity[],
  activeId: string,
  overId: UniqueIdentifier,
): { day: number; index: number } | null {
  const over = String(overId);
  if (over === activeId) return null;
  const target = over.startsWith(DAY_AREA) ? null : activities.find((activity) => activity.id === over);
  const day = over.startsWith(DAY_AREA) ? Number(over.slice(DAY_AREA.length)) : target?.day_of_week;
  if (!day) return null;
  const untimed = splitTimedActivities(activitiesOfDay(activities, day)).untimed;
  const others = untimed.filter((activity) => activity.id !== activeId);
  const ownDay = others.length < untimed.length;
  const index = target ? (ownDay ? untimed : others).findIndex((activity) => activity.id === target.id) : -1;
  return { day, index: index < 0 ? others.length : index };
}

/** The whole week as day cards; untimed activities are dragged within and between days. */
export function WeekGrid({ activities, activeId, today, focusedMinutes, goalMinutes, busy, onAdd, onMove, ...actions }: WeekGridProps) {
  const t = useTranslation();
  const sensors = useReorderSensors();
  const [store] = useState(() => Object.assign(new ListDragStore(), { overClass: 'dw-drop-line' }));
  const [overDay, setOverDay] = useState<number | null>(null);
  const [overArea, setOverArea] = useState<number | null>(null);
  const startSaid = useRef<string | null>(null);
  const days = WEEKDAY_FULL_KEYS.map((_, index) => splitTimedActivities(activitiesOfDay(activities, index + 1)));
  const nameOf = useCallback((id: UniqueIdentifier) => activities.find((a) => a.id === id)?.title ?? t(WEEKDAY_FULL_KEYS[Number(String(id).slice(DAY_AREA.length)) - 1] ?? ''), [activities, t]);
  const positionOf = useCallback(
    (id: UniqueIdentifier) => {
      const activity = activities.find((a) => a.id === id);
      if (!activity) return null;
      return splitTimedActivities(activitiesOfDay(activities, activity.day_of_week)).untimed.findIndex((a) => a.id === id) + 1;
    },
    [activities],
  );
  const ownTarget = useMemo(() => ({ current: () => store.targetId }), [store]);
  const measuring = useMemo(() => listDragMeasuring(store), [store]);
  const { movedOver, ...accessibility } = useDragAccessibility({ nameOf, positionOf, ownTarget });
  const dayOfTarget = (id: string | null) =>
    id === null ? null : id.startsWith(DAY_AREA) ? Number(id.slice(DAY_AREA.length)) : (activities.find((a) => a.id === id)?.day_of_week ?? null);
  const showTarget = () => {
    const id = store.targetId;
    setOverDay(dayOfTarget(id));
    setOverArea(id?.startsWith(DAY_AREA) ? Number(id.slice(DAY_AREA.length)) : null);
  };

  // Picked up, the entry is over itself, and that is said after the pick-up is.
  useEffect(() => {
    if (startSaid.current === null || !store.active) return;
    store.announce(movedOver(startSaid.current, startSaid.current));
    startSaid.current = null;
  }, [overDay, store, movedOver]);

  const onDragStart = ({ active, activatorEvent }: DragStartEvent) => {
    containSlideEvents();
    const groups = days.map(({ untimed }, index) => ({ ids: untimed.map((a) => a.id), area: `${DAY_AREA}${index + 1}` }));
    store.beginGroups(groups, String(active.id), activatorEvent instanceof KeyboardEvent);
    startSaid.current = String(active.id);
    showTarget();
  };
  store.onNewTarget = (id, over) => {
    store.announce(movedOver(id, over));
    showTarget();
  };
  const onDragMove = ({ delta }: DragMoveEvent) => store.followPointer(delta);
  const onDragEnd = ({ active }: DragEndEvent) => {
    store.end();
    setOverDay(null);
    setOverArea(null);
    const over = store.targetId;
    const destination = over === null ? null : dropDestination(activities, String(active.id), over);
    if (destination) onMove(String(active.id), destination.day, destination.index);
  };

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={NO_COLLISIONS}
      measuring={measuring}
      accessibility={accessibility}
      onDragStart={onDragStart}
      onDragMove={onDragMove}
      onDragEnd={onDragEnd}
      onDragCancel={() => {
        store.end();
        setOverDay(null);
        setOverArea(null);
      }}
    >
      <div ref={store.setList} className="grid grid-cols-1 gap-4 md:grid-cols-2">
        {WEEKDAY_FULL_KEYS.map((key, index) => {
          const day = index + 1;
          const { timed, untimed } = days[index]!;
          return (
            <section
              key={key}
              aria-label={t(key)}
              data-day={day}
              className={`dw-card flex flex-col gap-2 p-3 ${day === 7 ? 'md:col-span-2 md:mx-auto md:w-1/2' : ''} ${overDay === day ? 'ring-2 ring-[var(--accent)]' : ''}`}
            >
              <header className="flex items-center justify-between gap-2">
                <h3 className="dw-heading-section inline-flex items-center gap-1">
                  {`[ ${t(key)} ]`}
                  {day === today && <span title={t('weeklyTasks.today')} className="inline-block h-1.5 w-1.5 rounded-full bg-matcha" />}
                </h3>
                <span className="font-mono-ui text-xs text-espresso-soft" data-testid={`focused-${day}`}>
                  {`${formatGoalMinutes(focusedMinutes[index] ?? 0)} / ${formatGoalMinutes(goalMinutes[index] ?? 0)}`}
                </span>
              </header>
              {timed.map((activity) => (
                <CompactRow key={activity.id} activity={activity} active={activity.id === activeId} {...actions} />
              ))}
              <DayDropArea day={day} store={store} empty={untimed.length === 0} highlighted={overDay === day} isOver={overArea === day}>
                {untimed.map((activity) => (
                  <DraggableCompactRow key={activity.id} store={store} activity={activity} active={activity.id === activeId} disabled={busy} {...actions} />
                ))}
              </DayDropArea>
              <button type="button" className="dw-button dw-button-ghost dw-button-sm" onClick={() => onAdd(day)}>
                <Plus size={12} aria-hidden="true" />
                {t('weeklyTasks.addTask')}
              </button>
            </section>
          );
        })}
      </div>
    </DndContext>
  );
}

/** A day's list of untimed activities, itself a place to drop on (the end of the day). */
function DayDropArea({
  day,
  store,
  empty,
  highlighted,
  isOver,
  children,
}: {
  day: number;
  store: ListDragStore;
  empty: boolean;
  highlighted: boolean;
  isOver: boolean;
  children: React.ReactNode;
}) {
  const t = useTranslation();
  const ref = useCallback((node: HTMLElement | null) => store.setNode(`${DAY_AREA}${day}`, node), [store, day]);
  return (
    <ul
      ref={ref}
      data-drop-day={day}
      className={`flex min-h-8 flex-col gap-1 border border-dashed p-1 ${highlighted ? 'border-matcha bg-[var(--accent-surface)]' : 'border-transparent'}`}
    >
      {children}
      {empty && <li className="text-center text-xs text-espresso-faint">{isOver ? t('weeklyTasks.dropHere') : '—'}</li>}
    </ul>
  );
}

/**
 * An untimed activity, dragged by its handle. While dragged it shows where it would go only over its own
 * day's activities; over another day it stays in place and that day lights up.
 */
function DraggableCompactRow({ store, disabled, ...row }: CompactRowProps & { store: ListDragStore; disabled: boolean }) {
  const { ref, handleProps, transform, isDragging } = useListEntry(row.activity.id, store, disabled, 'sortable');
  const handle = useMemo(() => ({ handleProps, disabled }), [handleProps, disabled]);
  const style = isDragging
    ? {
        transform: transform && store.overOwnListAt(transform) ? CSS.Translate.toString(transform) : undefined,
        transition: store.byKeyboard ? SLIDE : undefined,
        opacity: 0.4,
      }
    : undefined;
  return (
    <li ref={ref} className="relative" style={style}>
      <CompactRow {...row} handle={handle} />
    </li>
  );
}

type CompactRowProps = ActivityRowActions & {
  activity: WeeklyActivity;
  active: boolean;
  handle?: { handleProps: HandleProps; disabled: boolean };
};

/** One activity in a day card. Drawn again only when its own props change, not on every step of a drag. */
const CompactRow = memo(function CompactRow({
  activity,
  active,
  handle,
  onToggle,
  onEdit,
  onDelete,
  onStart,
}: CompactRowProps) {
  const t = useTranslation();
  return (
    <div
      data-activity-id={activity.id}
      className={`flex items-center gap-1 border px-1 text-sm ${active ? 'border-matcha border-l-2' : 'border-line'} ${activity.is_completed ? 'opacity-50' : ''}`}
    >
      {handle ? (
        <ReorderHandle label={`${t('weeklyTasks.reorderActivity')} — ${activity.title}`} handleProps={handle.handleProps} disabled={handle.disabled} />
      ) : (
        <span className="w-10 flex-none font-mono-ui text-xs text-espresso-soft">{activity.start_time?.slice(0, 5)}</span>
      )}
      <CompletionBox small done={activity.is_completed} onToggle={() => onToggle(activity)} />
      <span className={`min-w-0 flex-1 truncate ${activity.is_completed ? 'line-through' : ''}`}>{activity.title}</span>
      {activity.categories && <CategoryBadge name={activity.categories.name} color={activity.categories.color} className="scale-90" />}
      <span className="font-mono-ui text-xs text-espresso-soft">{`${activity.target_minutes} ${t('weeklyTasks.minutesShort')}`}</span>
      <TaskActionsMenu
        compact
        ariaLabel={t('weeklyTasks.taskActions')}
        editLabel={t('weeklyTasks.editAction')}
        deleteLabel={t('weeklyTasks.deleteAction')}
        onEdit={() => onEdit(activity)}
        onDelete={(trigger) => onDelete(activity, trigger)}
      />
      <button
        type="button"
        className={`dw-button dw-button-ghost dw-button-sm ${glyphClasses('play', 12)}`}
        aria-label={`${t('weeklyTasks.start')} — ${activity.title}`}
        title={`${t('weeklyTasks.start')} (${activity.target_minutes} ${t('weeklyTasks.minutesShort')})`}
        onClick={() => onStart(activity, null)}
      />
    </div>
  );
});
