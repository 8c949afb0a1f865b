import { Plus, Trash2 } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { categoryDisplayName } from '../../components/categories/categoryDisplay';
import { DialogFrame } from '../../components/dialog/DialogFrame';
import { NumericField } from '../../components/numeric/NumericField';
import { useNumericField } from '../../components/numeric/useNumericField';
import { useCategories } from '../../contexts/categories/useCategories';
import { useLanguage } from '../../contexts/LanguageContext';
import { useTheme } from '../../contexts/ThemeContext';
import {
  STEP_DEFAULT_MINUTES,
  STEP_TYPES,
  stepType,
  type CycleStepInput,
  type StudyCycle,
} from '../../data/studyCycleRules';
import type { CycleItemType } from '../../data/types';
import { cycleStepColor } from '../../theme/themes';
import { ProgressChips } from './ProgressChips';
import { StepIcon, stepTypeKey } from './stepDisplay';

export interface CycleEditorDialogProps {
  /** The cycle to edit; none for a new one. */
  cycle: StudyCycle | null;
  onSave: (name: string, steps: CycleStepInput[]) => Promise<{ error: unknown }>;
  onClose: () => void;
}

interface DraftStep extends CycleStepInput {
  key: number;
}

let nextKey = 1;

function draftsOf(cycle: StudyCycle | null): DraftStep[] {
  return (cycle?.study_cycle_items ?? []).map((item) => ({
    key: nextKey++,
    label: item.label,
    item_type: stepType(item.item_type),
    duration_minutes: Number(item.duration_minutes),
    color: item.color,
    category_id: item.category_id,
  }));
}

/** Creates or edits a cycle: its name and its list of steps (added and removed here, reordered on the page). */
export function CycleEditorDialog({ cycle, onSave, onClose }: CycleEditorDialogProps) {
  const { t } = useLanguage();
  const { theme } = useTheme();
  const { categories, loading: categoriesLoading } = useCategories();
  const nameId = useId();
  const nameInput = useRef<HTMLInputElement>(null);
  const [name, setName] = useState(cycle?.name ?? '');
  const [steps, setSteps] = useState<DraftStep[]>(() => draftsOf(cycle));
  const [label, setLabel] = useState('');
  const [type, setType] = useState<CycleItemType>('subject');
  const [categoryId, setCategoryId] = useState<string | null>(null);
  const [categoryProblem, setCategoryProblem] = useState(false);
  const [saving, setSaving] = useState(false);
  const [saveFailed, setSaveFailed] = useState(false);
  const minutes = useNumericField(String(STEP_DEFAULT_MINUTES.subject), { min: 1 });
  const firstCategory = categories[0]?.id ?? null;
  const noCategories = !categoriesLoading && categories.length === 0;

  // Once the categories are known, subjects without one take the first.
  useEffect(() => {
    if (!firstCategory) return;
    setSteps((current) =>
      current.some((step) => step.item_type === 'subject' && !step.category_id)
        ? current.map((step) => (step.item_type === 'subject' && !step.category_id ? { ...step, category_id: firstCategory } : step))
        : current,
    );
    setCategoryId((current) => current ?? (type === 'subject' ? firstCategory : null));
  }, [firstCategory, type]);

  const chooseType = (next: CycleItemType) => {
    setType(next);
    minutes.props.onChange(String(STEP_DEFAULT_MINUTES[next]));
    setCategoryId(next === 'subject' ? (categoryId ?? firstCategory) : null);
    setCategoryProblem(false);
  };

  const addStep = () => {
    const text = label.trim();
    if (!text) return;
    const value = minutes.check();
    if (value === null) return;
    if (type === 'subject' && !categoryId) {
      setCategoryProblem(true);
      return;
    }
    setSteps((current) => [
      ...current,
      {
        key: nextKey++,
        label: text,
        item_type: type,
        duration_minutes: value,
        color: cycleStepColor(theme, type, '#858585'),
        category_id: type === 'subject' ? categoryId : null,
      },
    ]);
    setLabel('');
    setType('subject');
    setCategoryId(firstCategory);
    minutes.props.onChange(type === 'subject' ? String(STEP_DEFAULT_MINUTES.subject) : String(STEP_DEFAULT_MINUTES.short_break));
    setCategoryProblem(false);
  };

  const save = async () => {
    if (saving) return;
    setSaving(true);
    setSaveFailed(false);
    const { error } = await onSave(
      name.trim(),
      steps.map(({ key: _key, ...step }) => step),
    );
    setSaving(false);
    if (error) setSaveFailed(true);
  };

  const categoryName = (id: string | null) => {
    const found = categories.find((entry) => entry.id === id);
    return found ? categoryDisplayName(found.name, t) : '';
  };
  const canSave = name.trim().length > 0 && steps.length > 0 && !saving;

  return (
    <DialogFrame
      title={cycle ? t('cycles.editCycleModalTitle') : t('cycles.newCycleModalTitle')}
      closeLabel={t('cycles.cancel')}
      onClose={onClose}
      closeOnKey={!saving}
      closeOnBackdrop={!saving}
      initialFocus={nameInput}
      className="max-w-2xl"
    >
      <form
        className="flex flex-col gap-4 p-5"
        onSubmit={(event) => {
          event.preventDefault();
          if (canSave) void save();
        }}
      >
        <label htmlFor={nameId} className="sr-only">
          {t('cycles.nameLabel')}
        </label>
        <input
          id={nameId}
          ref={nameInput}
          className="dw-input"
          value={name}
          placeholder={t('cycles.namePlaceholder')}
          onChange={(event) => setName(event.target.value)}
        />

        {steps.length > 0 && <ProgressChips steps={steps} />}

        <ul className="flex flex-col divide-y divide-[var(--border)] border border-line" aria-label={t('cycles.steps')}>
          {steps.map((step) => (
            <li key={step.key} className="flex items-center gap-2 px-3 py-2 text-sm">
              <StepIcon itemType={step.item_type} />
              <span className="min-w-0 flex-1 truncate">{`${step.label} · ${step.duration_minutes}m`}</span>
              {step.item_type === 'subject' && (
                <span className="truncate text-xs text-espresso-soft">{categoryName(step.category_id)}</span>
              )}
              <button
                type="button"
                className="dw-button dw-button-ghost dw-button-sm"
                aria-label={`${t('cycles.removeStep')} — ${step.label}`}
                onClick={() => setSteps((current) => current.filter((entry) => entry.key !== step.key))}
              >
                <Trash2 size={14} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>

        <fieldset className="flex flex-col gap-3 border border-line p-3">
          <div role="group" aria-label={t('cycles.stepType')} className="flex flex-wrap gap-2">
            {STEP_TYPES.map((entry) => (
              <button
                key={entry}
                type="button"
                aria-pressed={type === entry}
                className={`dw-button dw-button-sm ${type === entry ? 'dw-button-primary' : 'dw-button-ghost'}`}
                onClick={() => chooseType(entry)}
              >
                <StepIcon itemType={entry} size={12} />
                {t(stepTypeKey(entry))}
              </button>
            ))}
          </div>
          <div className="flex flex-wrap items-start gap-2">
            <input
              className="dw-input min-w-[12rem] flex-1"
              aria-label={t('cycles.stepLabel')}
              value={label}
              placeholder={type === 'subject' ? t('cycles.subjectPlaceholder') : t('cycles.breakPlaceholder')}
              onChange={(event) => setLabel(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === 'Enter') {
                  event.preventDefault();
                  addStep();
                }
              }}
            />
            <NumericField
              {...minutes.props}
              initialValue={String(STEP_DEFAULT_MINUTES[type])}
              ariaLabel={t('cycles.stepMinutes')}
              unit={t('timer.minutesShort')}
              onEnter={addStep}
              className="w-28"
            />
            {type === 'subject' && (
              <select
                className="dw-input"
                aria-label={t('cycles.stepCategory')}
                value={categoryId ?? ''}
                disabled={categoriesLoading || categories.length === 0}
                onChange={(event) => {
                  setCategoryId(event.target.value || null);
                  setCategoryProblem(false);
                }}
              >
                <option value="">{categoriesLoading ? t('common.loading') : t('cycles.selectCategory')}</option>
                {categories.map((entry) => (
                  <option key={entry.id} value={entry.id}>
                    {categoryDisplayName(entry.name, t)}
                  </option>
                ))}
              </select>
            )}
            <button
              type="button"
              className="dw-button dw-button-secondary"
              disabled={type === 'subject' && (categoriesLoading || categories.length === 0)}
              onClick={addStep}
            >
              <Plus size={14} aria-hidden="true" />
              {t('cycles.addStep')}
            </button>
          </div>
          {type === 'subject' && (categoryProblem || noCategories) && (
            <p role="alert" className="text-xs text-clay">
              {t('cycles.categoryRequired')}
            </p>
          )}
        </fieldset>

        {saveFailed && (
          <p role="alert" className="text-sm text-clay">
            {t('cycles.saveFailed')}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button type="button" className="dw-button dw-button-ghost" onClick={onClose} disabled={saving}>
            {t('cycles.cancel')}
          </button>
          <button type="submit" className="dw-button dw-button-primary" disabled={!canSave}>
            {cycle ? t('cycles.saveChanges') : t('cycles.saveCycle')}
          </button>
        </div>
      </form>
    </DialogFrame>
  );
}
