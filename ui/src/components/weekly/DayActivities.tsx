import { restrictToVerticalAxis } from '@dnd-kit/modifiers';
import { useCallback } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { splitTimedActivities, type WeeklyActivity } from '../../data/weeklyActivityRules';
import { ReorderableList, type ReorderMove } from '../reorder/ReorderableList';
import type { ActivityRowActions } from './activityRowTypes';
import { TaskRow } from './TaskRow';

export interface DayActivitiesProps extends ActivityRowActions {
  activities: WeeklyActivity[];
  activeId: string | null;
  disabled: boolean;
  /** The new untimed order, with the moved id and its new index. */
  onReorder: (untimedIds: string[], move: ReorderMove) => void;
}

const MODIFIERS = [restrictToVerticalAxis];

/** One day's activities: timed ones by start time, then the untimed ones as a reorderable list. */
export function DayActivities({ activities, activeId, disabled, onReorder, ...actions }: DayActivitiesProps) {
  const t = useTranslation();
  const { timed, untimed } = splitTimedActivities(activities);
  const label = useCallback((activity: WeeklyActivity) => activity.title, []);
  return (
    <div className="flex flex-col gap-4">
      {timed.length > 0 && (
        <section aria-label={t('weeklyTasks.scheduled')} className="flex flex-col gap-2">
          {timed.map((activity) => (
            <div key={activity.id} className="flex items-center gap-3">
              <span className="w-12 flex-none font-mono-ui text-sm text-espresso-soft">{activity.start_time?.slice(0, 5)}</span>
              <div className="min-w-0 flex-1">
                <TaskRow activity={activity} active={activity.id === activeId} {...actions} />
              </div>
            </div>
          ))}
        </section>
      )}
      {untimed.length > 0 && (
        <section aria-label={t('weeklyTasks.untimed')} className="flex flex-col gap-2">
          <h3 className="dw-heading-section text-espresso-soft">{t('weeklyTasks.untimed')}</h3>
          <ReorderableList
            items={untimed}
            itemLabel={label}
            disabled={disabled}
            modifiers={MODIFIERS}
            className="flex flex-col gap-2"
            onReorder={(items, move) => onReorder(items.map((item) => item.id), move)}
          >
            {({ item, handleProps }) => (
              <TaskRow
                activity={item}
                active={item.id === activeId}
                handle={{ handleProps, disabled }}
                {...actions}
              />
            )}
          </ReorderableList>
        </section>
      )}
    </div>
  );
}
