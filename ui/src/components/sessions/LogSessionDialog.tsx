import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useCategories } from '../../contexts/categories/useCategories';
import { localDayKey } from '../../contexts/sessions/dayKey';
import type { ManualSessionInput } from '../../contexts/sessions/useSessionList';
import { CategoryOptions } from '../categories/CategoryOptions';
import { DialogFrame } from '../dialog/DialogFrame';
import { NumericField } from '../numeric/NumericField';
import { useNumericField } from '../numeric/useNumericField';

export interface LogSessionDialogProps {
  /** The list service's `addManualSession`. */
  onSave: (input: ManualSessionInput) => Promise<{ error: unknown }>;
  onClose: () => void;
}

/** "Log a session": focus time entered by hand for today or an earlier day. */
export function LogSessionDialog({ onSave, onClose }: LogSessionDialogProps) {
  const t = useTranslation();
  const { categories, loading: categoriesLoading } = useCategories();
  const [today] = useState(() => localDayKey(new Date()));
  const [date, setDate] = useState(today);
  const hours = useNumericField('0', { min: 0 });
  const minutes = useNumericField('30', { min: 0, max: 59 });
  const [categoryId, setCategoryId] = useState('');
  const [categoryMissing, setCategoryMissing] = useState(false);
  const [notes, setNotes] = useState('');
  const [saving, setSaving] = useState(false);
  const [saveFailed, setSaveFailed] = useState(false);
  const open = useRef(true);
  const ids = { date: useId(), category: useId(), notes: useId(), duration: useId() };

  useEffect(
    () => () => {
      open.current = false;
    },
    [],
  );

  // The first category once the list is there (again, if the chosen one went away meanwhile).
  const firstCategoryId = categories[0]?.id ?? '';
  const chosenExists = categories.some((category) => category.id === categoryId);
  useEffect(() => {
    if (!chosenExists && firstCategoryId) setCategoryId(firstCategoryId);
  }, [chosenExists, firstCategoryId]);

  const noCategories = !categoriesLoading && categories.length === 0;
  const showCategoryMessage = noCategories || (categoryMissing && !chosenExists);
  const hoursNow = hours.current();
  const minutesNow = minutes.current();
  const totalIsZero =
    hoursNow.value !== null && minutesNow.value !== null && hoursNow.value * 60 + minutesNow.value === 0;
  const saveDisabled =
    saving || totalIsZero || hours.problem !== null || minutes.problem !== null || !chosenExists || date === '';

  async function save() {
    if (saving) return;
    const hourCount = hours.check();
    const minuteCount = minutes.check();
    let valid = hourCount !== null && minuteCount !== null;
    if (hourCount !== null && minuteCount !== null && hourCount * 60 + minuteCount === 0) {
      minutes.setProblem({ key: 'numericInput.minimum', values: { min: 1 } });
      valid = false;
    }
    setCategoryMissing(!chosenExists);
    if (!valid || !chosenExists || date === '' || hourCount === null || minuteCount === null) return;

    setSaving(true);
    setSaveFailed(false);
    const result = await onSave({ date, durationMinutes: hourCount * 60 + minuteCount, categoryId, notes });
    if (!open.current) return;
    setSaving(false);
    if (result.error) {
      setSaveFailed(true);
      return;
    }
    onClose();
  }

  function submit(event: FormEvent) {
    event.preventDefault();
    void save();
  }

  function close() {
    if (!saving) onClose();
  }

  return (
    <DialogFrame
      title={t('manualEntry.title')}
      closeLabel={t('common.close')}
      onClose={close}
      closeOnKey={!saving}
      centered
    >
      <form className="flex flex-col gap-4" onSubmit={submit} noValidate>
        <div className="flex flex-col gap-1">
          <label htmlFor={ids.date} className="dw-label-meta text-espresso-soft">
            {t('manualEntry.date')}
          </label>
          <input
            id={ids.date}
            className="dw-input font-mono-ui"
            type="date"
            max={today}
            value={date}
            onChange={(event) => {
              // Typed dates are not held by `max`: a day after today becomes today.
              const next = event.target.value;
              setDate(next > today ? today : next);
            }}
          />
        </div>

        <div className="flex flex-col gap-1" role="group" aria-labelledby={ids.duration}>
          <span id={ids.duration} className="dw-label-meta text-espresso-soft">
            {t('manualEntry.duration')}
          </span>
          <div className="flex items-start gap-3">
            <NumericField
              {...hours.props}
              ariaLabel={`${t('manualEntry.duration')} (${t('manualEntry.hrs')})`}
              unit={t('manualEntry.hrs')}
              onEnter={() => void save()}
              className="flex-1"
            />
            <NumericField
              {...minutes.props}
              ariaLabel={`${t('manualEntry.duration')} (${t('manualEntry.min')})`}
              unit={t('manualEntry.min')}
              onEnter={() => void save()}
              className="flex-1"
            />
          </div>
        </div>

        <div className="flex flex-col gap-1">
          <label
            htmlFor={ids.category}
            className={`dw-label-meta flex items-center gap-2 ${
              showCategoryMessage ? 'text-clay' : 'text-espresso-soft'
            }`}
          >
            {t('manualEntry.category')}
            <span className="text-espresso-faint">{t('weeklyTasks.required')}</span>
          </label>
          <select
            id={ids.category}
            className="dw-input"
            value={chosenExists ? categoryId : ''}
            disabled={categories.length === 0}
            aria-invalid={showCategoryMessage ? true : undefined}
            onChange={(event) => {
              setCategoryId(event.target.value);
              setCategoryMissing(false);
            }}
          >
            <CategoryOptions categories={categories} placeholder={t('manualEntry.selectCategory')} placeholderDisabled />
          </select>
          {showCategoryMessage && (
            <p role="alert" className="text-xs text-clay">
              {t('manualEntry.categoryRequired')}
            </p>
          )}
        </div>

        <div className="flex flex-col gap-1">
          <label htmlFor={ids.notes} className="dw-label-meta text-espresso-soft">
            {t('manualEntry.notes')}
          </label>
          <textarea
            id={ids.notes}
            className="dw-input h-auto py-2"
            rows={2}
            value={notes}
            placeholder={t('manualEntry.notesPlaceholder')}
            onChange={(event) => setNotes(event.target.value)}
          />
        </div>

        {saveFailed && (
          <p role="alert" className="text-clay">
            {t('manualEntry.saveError')}
          </p>
        )}
        <button type="submit" className="dw-button dw-button-primary" disabled={saveDisabled}>
          {saving ? t('manualEntry.saving') : t('manualEntry.saveSession')}
        </button>
      </form>
    </DialogFrame>
  );
}

export default LogSessionDialog;
