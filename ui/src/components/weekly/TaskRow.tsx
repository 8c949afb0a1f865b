import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { categoryDisplayName } from '../categories/categoryDisplay';
import { glyphClasses } from '../icons/Glyph';
import { ReorderHandle } from '../reorder/ReorderHandle';
import { TaskActionsMenu } from '../reorder/TaskActionsMenu';
import type { ActivityRowProps } from './activityRowTypes';
import { CompletionBox } from './CompletionBox';

/** The full row of an activity in the day view. */
export function TaskRow({ activity, active, handle, onToggle, onEdit, onDelete, onStart }: ActivityRowProps) {
  const t = useTranslation();
  const [menuOpen, setMenuOpen] = useState(false);
  const split = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!menuOpen) return;
    const onDown = (event: MouseEvent) => {
      if (!(event.target instanceof Node && split.current?.contains(event.target))) setMenuOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [menuOpen]);

  const start = (mode: 'pomodoro' | 'stopwatch' | null) => {
    setMenuOpen(false);
    onStart(activity, mode);
  };

  return (
    <div
      data-activity-id={activity.id}
      data-active={active ? 'true' : 'false'}
      className={`dw-card flex items-center gap-3 px-3 py-2 ${active ? 'border-l-2 border-l-[var(--accent)] bg-[var(--accent-surface)]' : ''} ${activity.is_completed ? 'opacity-80' : ''}`}
    >
      {handle && (
        <ReorderHandle
          label={`${t('weeklyTasks.reorderActivity')} — ${activity.title}`}
          handleProps={handle.handleProps}
          disabled={handle.disabled}
        />
      )}
      <CompletionBox done={activity.is_completed} onToggle={() => onToggle(activity)} />
      <div className="flex min-w-0 flex-1 flex-col">
        {activity.categories && (
          <span className="dw-label-meta text-espresso-soft">{categoryDisplayName(activity.categories.name, t)}</span>
        )}
        <span className={`truncate ${activity.is_completed ? 'line-through' : ''}`}>{activity.title}</span>
        <span className={`inline-flex items-center gap-1 text-xs text-espresso-soft ${glyphClasses('clock', 12)}`}>
          {`${activity.target_minutes} ${t('weeklyTasks.plannedMinutes')}`}
          {active && <span className="ml-2 text-matcha">{t('weeklyTasks.focusNow')}</span>}
        </span>
      </div>
      <TaskActionsMenu
        ariaLabel={t('weeklyTasks.taskActions')}
        editLabel={t('weeklyTasks.editAction')}
        deleteLabel={t('weeklyTasks.deleteAction')}
        onEdit={() => onEdit(activity)}
        onDelete={(trigger) => onDelete(activity, trigger)}
      />
      <div ref={split} className="relative">
        <div className="dw-split-button">
          <button type="button" className="dw-button dw-button-sm" onClick={() => start(null)}>
            {active ? t('weeklyTasks.openTimer') : t('weeklyTasks.start')}
          </button>
          <button
            type="button"
            className={`dw-button dw-button-sm px-1 ${glyphClasses('chevron-down', 12)}`}
            aria-label={t('weeklyTasks.moreStartOptions')}
            aria-expanded={menuOpen}
            onClick={() => setMenuOpen((open) => !open)}
          />
        </div>
        {menuOpen && (
          <div className="dw-card dw-popover absolute right-0 z-20 mt-1 flex w-56 flex-col py-1">
            <button type="button" className="px-3 py-2 text-left text-sm hover:bg-cream-deep" onClick={() => start('pomodoro')}>
              {t('weeklyTasks.startInPomodoro')}
            </button>
            <button type="button" className="px-3 py-2 text-left text-sm hover:bg-cream-deep" onClick={() => start('stopwatch')}>
              {t('weeklyTasks.startInFreeTimer')}
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
