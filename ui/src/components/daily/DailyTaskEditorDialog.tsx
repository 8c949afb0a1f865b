import { ArrowDown, ArrowUp, Flag, Plus, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { NOTE_LIMIT, newSubtask, readPriority, readSubtasks, type DailyTask } from '../../data/dailyTaskRules';
import type { Priority, Subtask } from '../../data/types';
import { DialogFrame } from '../dialog/DialogFrame';
import { SubtaskToggle } from './SubtaskToggle';

const PRIORITIES: Priority[] = ['P1', 'P2', 'P3'];

/** Edits a copy of the task taken when it opens; a completed task is view only. */
export function DailyTaskEditorDialog({
  task,
  onClose,
  onSave,
}: {
  task: DailyTask;
  onClose: () => void;
  onSave: (values: { title: string; notes: string; priority: Priority; subtasks: Subtask[] }) => Promise<{ error: unknown }>;
}) {
  const t = useTranslation();
  const locked = task.is_completed;
  const [title, setTitle] = useState(task.title);
  const [notes, setNotes] = useState(task.notes ?? '');
  const [priority, setPriority] = useState<Priority>(readPriority(task.priority));
  const [subtasks, setSubtasks] = useState<Subtask[]>(() => readSubtasks(task.subtasks));
  const [draft, setDraft] = useState('');
  const [saving, setSaving] = useState(false);
  const [failed, setFailed] = useState(false);

  const addSubtask = () => {
    if (!draft.trim()) return;
    setSubtasks((list) => [...list, newSubtask(draft)]);
    setDraft('');
  };
  const swap = (index: number, other: number) =>
    setSubtasks((list) => {
      const next = [...list];
      [next[index], next[other]] = [next[other]!, next[index]!];
      return next;
    });
  const save = async () => {
    if (locked || saving || !title.trim()) return;
    setSaving(true);
    setFailed(false);
    const { error } = await onSave({ title, notes, priority, subtasks });
    setSaving(false);
    if (error) setFailed(true);
    else onClose();
  };

  return (
    <DialogFrame title={t('dailyPlanner.editTask')} closeLabel={t('dailyPlanner.close')} onClose={onClose} className="max-w-lg">
      <form
        className="flex flex-col gap-4 p-5"
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        {locked && <p className="dw-label-meta text-espresso-soft">{t('dailyPlanner.lockedHint')}</p>}
        <label className="flex flex-col gap-1">
          <span className="dw-label-meta text-espresso-soft">{t('dailyPlanner.titleField')}</span>
          <input className="dw-input" value={title} disabled={locked} onChange={(event) => setTitle(event.target.value)} />
        </label>
        <div className="flex flex-col gap-1">
          <span className="dw-label-meta inline-flex items-center gap-1 text-espresso-soft">
            <Flag size={12} aria-hidden="true" />
            {t('dailyPlanner.priority')}
          </span>
          <div className="flex gap-2">
            {PRIORITIES.map((value) => (
              <button
                key={value}
                type="button"
                className={`dw-button dw-button-sm ${priority === value ? 'dw-button-primary' : 'dw-button-secondary'}`}
                aria-pressed={priority === value}
                disabled={locked}
                onClick={() => setPriority(value)}
              >
                {value}
              </button>
            ))}
          </div>
        </div>
        <label className="flex flex-col gap-1">
          <span className="dw-label-meta text-espresso-soft">{t('dailyPlanner.notes')}</span>
          <textarea
            className="dw-input resize-none"
            rows={3}
            maxLength={NOTE_LIMIT}
            value={notes}
            disabled={locked}
            placeholder={t('dailyPlanner.descriptionPlaceholder')}
            onChange={(event) => setNotes(event.target.value.slice(0, NOTE_LIMIT))}
          />
          <span className="self-end font-mono-ui text-xs text-espresso-faint">{`${notes.length}/${NOTE_LIMIT}`}</span>
        </label>
        <div className="flex flex-col gap-2">
          <span className="dw-label-meta text-espresso-soft">{t('dailyPlanner.subtasks')}</span>
          <ul className="flex flex-col gap-1">
            {subtasks.map((subtask, index) => (
              <li key={subtask.id} className="flex items-center gap-2 text-sm">
                <SubtaskToggle
                  done={subtask.done}
                  disabled={locked}
                  onToggle={() =>
                    setSubtasks((list) => list.map((entry) => (entry.id === subtask.id ? { ...entry, done: !entry.done } : entry)))
                  }
                />
                <span className={`flex-1 ${subtask.done ? 'line-through' : ''}`}>{subtask.text}</span>
                {!locked && (
                  <>
                    <button type="button" className="dw-button dw-button-ghost dw-button-sm" aria-label={t('dailyPlanner.moveUp')} disabled={index === 0} onClick={() => swap(index, index - 1)}>
                      <ArrowUp size={12} aria-hidden="true" />
                    </button>
                    <button type="button" className="dw-button dw-button-ghost dw-button-sm" aria-label={t('dailyPlanner.moveDown')} disabled={index === subtasks.length - 1} onClick={() => swap(index, index + 1)}>
                      <ArrowDown size={12} aria-hidden="true" />
                    </button>
                    <button type="button" className="dw-button dw-button-ghost dw-button-sm" aria-label={t('dailyPlanner.deleteSubtask')} onClick={() => setSubtasks((list) => list.filter((entry) => entry.id !== subtask.id))}>
                      <Trash2 size={12} aria-hidden="true" />
                    </button>
                  </>
                )}
              </li>
            ))}
          </ul>
          {!locked && (
            <div className="flex gap-2">
              <input
                className="dw-input flex-1"
                value={draft}
                placeholder={t('dailyPlanner.addSubtaskPlaceholder')}
                onChange={(event) => setDraft(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === 'Enter') {
                    event.preventDefault();
                    addSubtask();
                  }
                }}
              />
              <button type="button" className="dw-button dw-button-secondary dw-button-sm" aria-label={t('dailyPlanner.addSubtask')} onClick={addSubtask}>
                <Plus size={14} aria-hidden="true" />
              </button>
            </div>
          )}
        </div>
        {failed && (
          <p role="alert" className="text-sm text-clay">
            {t('dailyPlanner.saveError')}
          </p>
        )}
        <button type="submit" className="dw-button dw-button-primary" disabled={saving || locked || !title.trim()}>
          {saving ? t('dailyPlanner.saving') : t('dailyPlanner.save')}
        </button>
      </form>
    </DialogFrame>
  );
}
