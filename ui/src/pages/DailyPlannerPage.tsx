import { Plus } from 'lucide-react';
import { useState } from 'react';
import { ClearTasksButton } from '../components/daily/ClearTasksButton';
import { DailyTaskDetailDialog } from '../components/daily/DailyTaskDetailDialog';
import { DailyTaskEditorDialog } from '../components/daily/DailyTaskEditorDialog';
import { DailyTaskRow } from '../components/daily/DailyTaskRow';
import { useDeleteConfirmation } from '../components/reorder/useDeleteConfirmation';
import { TaskDeleteDialog } from '../components/reorder/TaskDeleteDialog';
import { useTranslation } from '../contexts/LanguageContext';
import { useDailyTasks } from '../contexts/weekly/useDailyTasks';
import { readSubtasks } from '../data/dailyTaskRules';

/** One-off tasks for the day: add, complete, edit with priority, note and subtasks, delete, clear. */
export default function DailyPlannerPage() {
  const t = useTranslation();
  const store = useDailyTasks();
  const [draft, setDraft] = useState('');
  const [adding, setAdding] = useState(false);
  const [addFailed, setAddFailed] = useState(false);
  const [detailId, setDetailId] = useState<string | null>(null);
  const [editId, setEditId] = useState<string | null>(null);
  const deletion = useDeleteConfirmation<{ id: string; title: string }>(store.deleteTask, (task) => {
    if (detailId === task.id) setDetailId(null);
    if (editId === task.id) setEditId(null);
  });

  const completed = store.tasks.filter((task) => task.is_completed).length;
  const detail = store.tasks.find((task) => task.id === detailId) ?? null;
  const editing = store.tasks.find((task) => task.id === editId) ?? null;

  const add = async () => {
    const title = draft.trim();
    if (!title || adding) return;
    setAddFailed(false);
    setAdding(true);
    const result = await store.addTask(title);
    setAdding(false);
    if (result.error || !result.data) {
      setAddFailed(true);
      return;
    }
    setDraft('');
    setEditId(result.data.id);
  };

  return (
    <div className="flex flex-col gap-6 p-6 md:p-10">
      <header className="flex flex-col gap-1">
        <h1 className="dw-heading-major">{`[ ${t('dailyPlanner.title')} ]`}</h1>
        <p className="text-sm text-espresso-soft">
          {store.tasks.length === 0
            ? t('dailyPlanner.emptyStateSubtitle')
            : `${completed} / ${store.tasks.length} ${t('dailyPlanner.doneToday')}`}
        </p>
      </header>

      <form
        className="dw-card flex flex-col gap-2 p-4"
        onSubmit={(event) => {
          event.preventDefault();
          void add();
        }}
      >
        <div className="flex gap-2">
          <input
            className="dw-input flex-1"
            value={draft}
            aria-invalid={addFailed}
            placeholder={t('dailyPlanner.enterTask')}
            onChange={(event) => {
              setDraft(event.target.value);
              setAddFailed(false);
            }}
          />
          <button type="submit" className="dw-button dw-button-primary" disabled={adding || !draft.trim()}>
            <Plus size={14} aria-hidden="true" />
            {t('dailyPlanner.add')}
          </button>
        </div>
        {addFailed && (
          <p role="alert" className="text-sm text-clay">
            {t('dailyPlanner.addError')}
          </p>
        )}
      </form>

      {store.loading ? (
        <p role="status">{t('common.loading')}</p>
      ) : store.tasks.length === 0 ? (
        <div className="dw-card p-6 text-sm text-espresso-soft">{t('dailyPlanner.emptyBoard')}</div>
      ) : (
        <ul className="dw-card divide-y divide-[var(--border)]">
          {store.tasks.map((task) => (
            <DailyTaskRow
              key={task.id}
              task={task}
              onToggle={() => void store.toggleTask(task.id)}
              onOpen={() => setDetailId(task.id)}
              onEdit={() => setEditId(task.id)}
              onDelete={(trigger) => deletion.ask(task, trigger)}
            />
          ))}
        </ul>
      )}
      {store.tasks.length > 0 && (
        <div className="flex justify-end">
          <ClearTasksButton onClear={store.clearDay} />
        </div>
      )}

      {detail && (
        <DailyTaskDetailDialog
          task={detail}
          onClose={() => setDetailId(null)}
          onToggleSubtask={(subtaskId) =>
            void store.updateTask(detail.id, {
              title: detail.title,
              notes: detail.notes,
              priority: detail.priority,
              subtasks: readSubtasks(detail.subtasks).map((entry) =>
                entry.id === subtaskId ? { ...entry, done: !entry.done } : entry,
              ),
            })
          }
        />
      )}
      {editing && (
        <DailyTaskEditorDialog
          key={editing.id}
          task={editing}
          onClose={() => setEditId(null)}
          onSave={(values) => store.updateTask(editing.id, values)}
        />
      )}
      <TaskDeleteDialog
        {...deletion.dialog}
        title={t('dailyPlanner.deleteConfirmTitle')}
        description={t('dailyPlanner.deleteConfirmDescription')}
        errorMessage={deletion.failed ? t('dailyPlanner.deleteError') : null}
        cancelLabel={t('common.cancel')}
        confirmLabel={deletion.dialog.deleting ? t('common.deleting') : t('common.deleteTask')}
      />
    </div>
  );
}
