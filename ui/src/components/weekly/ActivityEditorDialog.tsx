import { Clock } from 'lucide-react';
import { useRef, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useCategories } from '../../contexts/categories/useCategories';
import type { ActivityInput, StoreResult } from '../../data/weeklyActivitiesStore';
import type { WeeklyActivity } from '../../data/weeklyActivityRules';
import { CategoryOptions } from '../categories/CategoryOptions';
import { DialogFrame } from '../dialog/DialogFrame';
import { checkWholeNumber, numericMessage } from '../numeric/wholeNumber';
import { WEEKDAY_FULL_KEYS } from './weekdayKeys';

const PRESETS = [25, 40, 60];

export type EditorTarget = { activity: WeeklyActivity } | { newOnDay: number };

/** Adds or edits an activity: title, day, required category, planned minutes and an optional start time. */
export function ActivityEditorDialog({
  target,
  onClose,
  onSave,
}: {
  target: EditorTarget;
  onClose: () => void;
  onSave: (input: ActivityInput) => Promise<StoreResult<unknown>>;
}) {
  const t = useTranslation();
  const { categories } = useCategories();
  const editing = 'activity' in target ? target.activity : null;
  const startMinutes = editing?.target_minutes ?? 50;
  const startPreset = PRESETS.includes(startMinutes) ? startMinutes : null;
  const [title, setTitle] = useState(editing?.title ?? '');
  const [day, setDay] = useState(editing?.day_of_week ?? ('newOnDay' in target ? target.newOnDay : 1));
  const [categoryId, setCategoryId] = useState(editing?.category_id ?? '');
  const [categoryTouched, setCategoryTouched] = useState(false);
  const [preset, setPreset] = useState<number | null>(startPreset);
  const [custom, setCustom] = useState(startPreset === null ? String(startMinutes) : '');
  const [minutesProblem, setMinutesProblem] = useState<string | null>(null);
  const [timeShown, setTimeShown] = useState(Boolean(editing?.start_time));
  const [time, setTime] = useState(editing?.start_time?.slice(0, 5) ?? '');
  const [saving, setSaving] = useState(false);
  const [failed, setFailed] = useState(false);
  const titleField = useRef<HTMLInputElement>(null);
  const categoryMissing = !categoryId && categoryTouched;

  const submit = async () => {
    if (!title.trim() || saving) return;
    if (!categoryId) {
      setCategoryTouched(true);
      return;
    }
    const check = checkWholeNumber(custom.trim() !== '' ? custom : String(preset ?? ''), { min: 1, max: 600 });
    if (check.problem) {
      setMinutesProblem(numericMessage(check.problem, t));
      return;
    }
    setMinutesProblem(null);
    setSaving(true);
    setFailed(false);
    const result = await onSave({
      title,
      dayOfWeek: day,
      categoryId,
      targetMinutes: check.value,
      startTime: timeShown && time ? time : null,
    });
    setSaving(false);
    if (result.error) setFailed(true);
    else onClose();
  };

  return (
    <DialogFrame
      title={editing ? t('weeklyTasks.editTask') : t('weeklyTasks.newTask')}
      closeLabel={t('settings.close')}
      onClose={onClose}
      initialFocus={titleField}
      className="max-w-lg"
    >
      <form
        className="flex flex-col gap-4 p-5"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <label className="flex flex-col gap-1">
          <span className="dw-label-meta text-espresso-soft">{t('weeklyTasks.titleLabel')}</span>
          <input ref={titleField} className="dw-input" value={title} placeholder={t('weeklyTasks.titlePlaceholder')} onChange={(event) => setTitle(event.target.value)} />
        </label>
        <label className="flex flex-col gap-1">
          <span className="dw-label-meta text-espresso-soft">{t('weeklyTasks.dayLabel')}</span>
          <select className="dw-input" value={day} onChange={(event) => setDay(Number(event.target.value))}>
            {WEEKDAY_FULL_KEYS.map((key, index) => (
              <option key={key} value={index + 1}>
                {t(key)}
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1">
          <span className="dw-label-meta text-espresso-soft">{`${t('weeklyTasks.categoryLabel')} · ${t('weeklyTasks.required')}`}</span>
          <select
            className="dw-input"
            value={categoryId}
            aria-invalid={categoryMissing}
            onChange={(event) => {
              setCategoryId(event.target.value);
              setCategoryTouched(true);
            }}
            onBlur={() => setCategoryTouched(true)}
          >
            <CategoryOptions categories={categories} placeholder={t('weeklyTasks.selectCategory')} placeholderDisabled />
          </select>
          {categoryMissing && <span className="text-sm text-clay">{t('weeklyTasks.categoryRequired')}</span>}
        </label>
        <div className="flex flex-col gap-1">
          <span className="dw-label-meta text-espresso-soft">{t('weeklyTasks.durationLabel')}</span>
          <div className="flex flex-wrap items-center gap-2">
            {PRESETS.map((value) => (
              <button
                key={value}
                type="button"
                aria-pressed={preset === value}
                className={`dw-button dw-button-sm ${preset === value ? 'dw-button-primary' : 'dw-button-secondary'}`}
                onClick={() => {
                  setPreset(value);
                  setCustom('');
                  setMinutesProblem(null);
                }}
              >
                {`${value}m`}
              </button>
            ))}
            <span className="relative inline-flex items-center">
              <Clock size={12} aria-hidden="true" className="absolute left-2 text-espresso-faint" />
              <input
                className="dw-input w-36 pl-6"
                inputMode="numeric"
                value={custom}
                placeholder={t('weeklyTasks.customMinutes')}
                aria-label={t('weeklyTasks.customMinutes')}
                onChange={(event) => {
                  setCustom(event.target.value);
                  setPreset(null);
                }}
                onKeyDown={(event) => {
                  if (event.key !== 'Escape') return;
                  event.stopPropagation();
                  setPreset(startPreset);
                  setCustom(startPreset === null ? String(startMinutes) : '');
                }}
              />
            </span>
          </div>
          {minutesProblem && <span className="text-sm text-clay">{minutesProblem}</span>}
        </div>
        {timeShown ? (
          <div className="flex flex-col gap-1">
            <div className="flex items-end gap-2">
              <label className="flex flex-1 flex-col gap-1">
                <span className="dw-label-meta text-espresso-soft">{t('weeklyTasks.optionalTime')}</span>
                <input type="time" step={60} className="dw-input" value={time} onChange={(event) => setTime(event.target.value)} />
              </label>
              <button
                type="button"
                className="dw-button dw-button-ghost dw-button-sm"
                onClick={() => {
                  setTimeShown(false);
                  setTime('');
                }}
              >
                {t('weeklyTasks.removeTime')}
              </button>
            </div>
            <span className="text-xs text-espresso-soft">{t('weeklyTasks.timeHint')}</span>
          </div>
        ) : (
          <button type="button" className="dw-button dw-button-ghost dw-button-sm self-start" onClick={() => setTimeShown(true)}>
            {t('weeklyTasks.addTime')}
          </button>
        )}
        {failed && (
          <p role="alert" className="text-sm text-clay">
            {t('weeklyTasks.saveError')}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button type="button" className="dw-button dw-button-secondary" onClick={onClose}>
            {t('weeklyTasks.cancel')}
          </button>
          <button type="submit" className="dw-button dw-button-primary" disabled={saving || !title.trim() || !categoryId || categories.length === 0}>
            {saving ? t('weeklyTasks.saving') : t('weeklyTasks.save')}
          </button>
        </div>
      </form>
    </DialogFrame>
  );
}
