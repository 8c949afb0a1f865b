import { useTranslation } from '../../contexts/LanguageContext';
import { readSubtasks, type DailyTask } from '../../data/dailyTaskRules';
import { DialogFrame } from '../dialog/DialogFrame';
import { SubtaskToggle } from './SubtaskToggle';

/** A task's note and subtasks, always as the list holds it now; toggling a subtask saves at once. */
export function DailyTaskDetailDialog({
  task,
  onClose,
  onToggleSubtask,
}: {
  task: DailyTask;
  onClose: () => void;
  onToggleSubtask: (subtaskId: string) => void;
}) {
  const t = useTranslation();
  const subtasks = readSubtasks(task.subtasks);
  return (
    <DialogFrame title={task.title} closeLabel={t('dailyPlanner.close')} onClose={onClose} className="max-w-lg">
      <div className="flex flex-col gap-4 p-5">
        {task.notes && (
          <section>
            <h3 className="dw-label-meta text-espresso-soft">{t('dailyPlanner.notes')}</h3>
            <p className="whitespace-pre-line text-sm">{task.notes}</p>
          </section>
        )}
        {subtasks.length > 0 && (
          <section>
            <h3 className="dw-label-meta text-espresso-soft">{t('dailyPlanner.subtasks')}</h3>
            <ul className="flex flex-col gap-2">
              {subtasks.map((subtask) => (
                <li key={subtask.id} className="flex items-center gap-2 text-sm">
                  <SubtaskToggle done={subtask.done} disabled={task.is_completed} onToggle={() => onToggleSubtask(subtask.id)} />
                  <span className={subtask.done ? 'line-through' : ''}>{subtask.text}</span>
                </li>
              ))}
            </ul>
          </section>
        )}
        {!task.notes && subtasks.length === 0 && <p className="text-sm text-espresso-soft">{t('dailyPlanner.noDetails')}</p>}
      </div>
    </DialogFrame>
  );
}
