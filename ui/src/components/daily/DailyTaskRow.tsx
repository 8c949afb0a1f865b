import { Flag, ListChecks, StickyNote } from 'lucide-react';
import { useTranslation } from '../../contexts/LanguageContext';
import { readPriority, readSubtasks, type DailyTask } from '../../data/dailyTaskRules';
import { TaskActionsMenu } from '../reorder/TaskActionsMenu';

export interface DailyTaskRowProps {
  task: DailyTask;
  onToggle: () => void;
  onOpen: () => void;
  onEdit: () => void;
  onDelete: (trigger: HTMLButtonElement) => void;
}

export function DailyTaskRow({ task, onToggle, onOpen, onEdit, onDelete }: DailyTaskRowProps) {
  const t = useTranslation();
  const priority = readPriority(task.priority);
  const subtasks = readSubtasks(task.subtasks);
  const done = subtasks.filter((subtask) => subtask.done).length;
  return (
    <li className="flex items-center gap-3 px-4 py-2" data-task-id={task.id} style={{ opacity: task.is_completed ? 0.7 : 1 }}>
      <button
        type="button"
        className="font-mono-ui text-sm"
        aria-label={task.is_completed ? t('dailyPlanner.completedLocked') : t('dailyPlanner.markDone')}
        disabled={task.is_completed}
        onClick={onToggle}
      >
        {task.is_completed ? '[X]' : '[ ]'}
      </button>
      <button
        type="button"
        className={`min-w-0 flex-1 truncate text-left ${task.is_completed ? 'line-through' : ''}`}
        title={task.title}
        onClick={onOpen}
      >
        {task.title}
      </button>
      {priority !== 'P3' && (
        <span className={`dw-label-meta inline-flex items-center gap-1 ${priority === 'P1' ? 'text-matcha' : 'text-espresso-faint'}`}>
          <Flag size={12} aria-hidden="true" />
          {priority}
        </span>
      )}
      {task.notes && (
        <span title={t('dailyPlanner.notes')} className="text-espresso-faint">
          <StickyNote size={14} aria-hidden="true" />
        </span>
      )}
      {subtasks.length > 0 && (
        <span title={t('dailyPlanner.subtasks')} className="inline-flex items-center gap-1 font-mono-ui text-xs text-espresso-faint">
          <ListChecks size={14} aria-hidden="true" />
          {`${done}/${subtasks.length}`}
        </span>
      )}
      <TaskActionsMenu
        ariaLabel={t('dailyPlanner.taskActions')}
        editLabel={t('dailyPlanner.editTask')}
        deleteLabel={t('dailyPlanner.deleteTask')}
        onEdit={onEdit}
        onDelete={onDelete}
      />
    </li>
  );
}
