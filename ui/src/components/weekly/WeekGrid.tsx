import { DndContext, useDroppable, type DragEndEvent, type UniqueIdentifier } from '@dnd-kit/core';
import { SortableContext, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { Plus } from 'lucide-react';
import { memo, useCallback, useMemo, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { activitiesOfDay, splitTimedActivities, type WeeklyActivity } from '../../data/weeklyActivityRules';
import { CategoryBadge } from '../categories/CategoryBadge';
import { glyphClasses } from '../icons/Glyph';
import { closestCenterOfKeptRects, withKeptRects } from '../reorder/dragGeometry';
import { useDragAccessibility, useReorderSensors } from '../reorder/dragSettings';
import { ReorderHandle, type HandleProps } from '../reorder/ReorderHandle';
import { TaskActionsMenu } from '../reorder/TaskActionsMenu';
import { formatGoalMinutes } from '../settings/goalForm';
import type { ActivityRowActions } from './activityRowTypes';
import { CompletionBox } from './CompletionBox';
import { WEEKDAY_FULL_KEYS } from './weekdayKeys';

const DAY_AREA = 'day-area:';
const KEPT_VERTICAL_STRATEGY = withKeptRects(verticalListSortingStrategy);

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

/** Where a drop lands: the target's day and index among that day's other untimed activities. */
export function dropDestination(
  activities: readonly WeeklyActivity[],
  activeId: string,
  overId: UniqueIdentifier,
): { day: number; index: number } | null {
  const over = String(overId);
  const target = over.startsWith(DAY_AREA) ? null : activities.find((activity) => activity.id === over);
  const day = over.startsWith(DAY_AREA) ? Number(over.slice(DAY_AREA.length)) : target?.day_of_week;
  if (!day) return null;
  const others = splitTimedActivities(activitiesOfDay(activities, day)).untimed.filter((activity) => activity.id !== activeId);
  const index = target ? others.findIndex((activity) => activity.id === target.id) : -1;
  return { day, index: index < 0 ? others.length : index };
}

/** The whole week as day cards; untimed activities are dragged within and between days. */
export function WeekGrid({ activities, activeId, today, focusedMinutes, goalMinutes, busy, onAdd, onMove, ...actions }: WeekGridProps) {
  const t = useTranslation();
  const sensors = useReorderSensors();
  const [overDay, setOverDay] = useState<number | null>(null);
  const nameOf = useCallback((id: UniqueIdentifier) => activities.find((a) => a.id === id)?.title ?? t(WEEKDAY_FULL_KEYS[Number(String(id).slice(DAY_AREA.length)) - 1] ?? ''), [activities, t]);
  const positionOf = useCallback(
    (id: UniqueIdentifier) => {
      const activity = activities.find((a) => a.id === id);
      if (!activity) return null;
      return splitTimedActivities(activitiesOfDay(activities, activity.day_of_week)).untimed.findIndex((a) => a.id === id) + 1;
    },
    [activities],
  );
  const accessibility = useDragAccessibility({ nameOf, positionOf });
  const dayOfTarget = (id: UniqueIdentifier | undefined) =>
    id === undefined ? null : String(id).startsWith(DAY_AREA) ? Number(String(id).slice(DAY_AREA.length)) : (activities.find((a) => a.id === id)?.day_of_week ?? null);

  const onDragEnd = ({ active, over }: DragEndEvent) => {
    setOverDay(null);
    if (!over) return;
    const destination = dropDestination(activities, String(active.id), over.id);
    if (destination) onMove(String(active.id), destination.day, destination.index);
  };

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestCenterOfKeptRects}
      accessibility={accessibility}
      onDragOver={({ over }) => setOverDay(dayOfTarget(over?.id))}
      onDragCancel={() => setOverDay(null)}
      onDragEnd={onDragEnd}
    >
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        {WEEKDAY_FULL_KEYS.map((key, index) => {
          const day = index + 1;
          const { timed, untimed } = splitTimedActivities(activitiesOfDay(activities, day));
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
              <DayDropArea day={day} ids={untimed.map((a) => a.id)} disabled={busy} highlighted={overDay === day}>
                {untimed.map((activity) => (
                  <SortableCompactRow key={activity.id} activity={activity} active={activity.id === activeId} disabled={busy} {...actions} />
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

function DayDropArea({ day, ids, disabled, highlighted, children }: { day: number; ids: string[]; disabled: boolean; highlighted: boolean; children: React.ReactNode }) {
  const t = useTranslation();
  const { setNodeRef, isOver } = useDroppable({ id: `${DAY_AREA}${day}`, disabled });
  return (
    <SortableContext items={ids} strategy={KEPT_VERTICAL_STRATEGY} disabled={disabled}>
      <ul
        ref={setNodeRef}
        data-drop-day={day}
        className={`flex min-h-8 flex-col gap-1 border border-dashed p-1 ${highlighted ? 'border-matcha bg-[var(--accent-surface)]' : 'border-transparent'}`}
      >
        {children}
        {ids.length === 0 && <li className="text-center text-xs text-espresso-faint">{isOver ? t('weeklyTasks.dropHere') : '—'}</li>}
      </ul>
    </SortableContext>
  );
}

function SortableCompactRow({ disabled, ...row }: CompactRowProps & { disabled: boolean }) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging, isOver } = useSortable({
    id: row.activity.id,
    disabled,
  });
  const handle = useMemo(
    () => ({ handleProps: (disabled ? {} : { ...attributes, ...listeners, ref: setActivatorNodeRef }) as HandleProps, disabled }),
    [disabled, attributes, listeners, setActivatorNodeRef],
  );
  return (
    <li
      ref={setNodeRef}
      className={`relative ${isOver && !isDragging ? 'dw-drop-line' : ''}`}
      style={{ transform: CSS.Translate.toString(transform), transition, opacity: isDragging ? 0.4 : undefined }}
    >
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
