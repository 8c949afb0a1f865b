import { restrictToVerticalAxis } from '@dnd-kit/modifiers';
import { ArrowDown, Pencil, Trash2 } from 'lucide-react';
import { useCallback } from 'react';
import { ReorderableList, type ReorderMove } from '../../components/reorder/ReorderableList';
import { ReorderHandle } from '../../components/reorder/ReorderHandle';
import { useTranslation } from '../../contexts/LanguageContext';
import { useTheme } from '../../contexts/ThemeContext';
import { totalMinutes, type StudyCycle } from '../../data/studyCycleRules';
import type { StudyCycleItemRow } from '../../data/types';
import { StepIcon, stepColor } from './stepDisplay';

export interface CycleProgress {
  currentIndex: number;
  completed: readonly number[];
}

export interface CycleCardProps {
  cycle: StudyCycle;
  /** Set while the run record belongs to this cycle. */
  progress: CycleProgress | null;
  reorderDisabled: boolean;
  /** The note about reordering an active cycle is shown. */
  showReorderNote: boolean;
  reorderFailed: boolean;
  onOpen: (startIndex: number | null) => void;
  onEdit: () => void;
  onDelete: (trigger: HTMLButtonElement) => void;
  onReorder: (ids: string[], move: ReorderMove) => void;
}

const MODIFIERS = [restrictToVerticalAxis];

/** One cycle: its totals and progress, Start or Continue, edit and delete, and its step sequence. */
export function CycleCard(props: CycleCardProps) {
  const { cycle, progress, reorderDisabled, showReorderNote, reorderFailed, onOpen, onEdit, onDelete, onReorder } = props;
  const t = useTranslation();
  const { theme } = useTheme();
  const steps = cycle.study_cycle_items;
  const count = steps.length;
  const done = progress ? Math.min(progress.completed.length, count) : 0;
  const percent = count > 0 ? Math.round((done / count) * 100) : 0;
  const itemLabel = useCallback((item: StudyCycleItemRow) => item.label, []);

  const stateOf = (index: number) => {
    if (progress && progress.currentIndex === index) return 'active';
    if (progress?.completed.includes(index)) return 'completed';
    return 'pending';
  };

  return (
    <article className="dw-card flex flex-col gap-4 p-5" aria-label={cycle.name} data-testid="cycle-card">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="flex min-w-0 flex-col gap-1">
          <h2 className="truncate text-lg font-bold">{cycle.name}</h2>
          <p className="font-mono-ui text-xs text-espresso-soft">
            {`${count} ${t('cycles.steps')} · ${totalMinutes(steps)} ${t('cycles.minutes')}`}
          </p>
          {progress && (
            <p className="font-mono-ui text-xs" data-testid="cycle-progress">{`${t('cycles.inProgress')} · ${done}/${count}`}</p>
          )}
        </div>
        <div className="flex items-center gap-1">
          <button type="button" className="dw-button dw-button-primary dw-button-sm" onClick={() => onOpen(null)}>
            {`[ ${progress ? t('cycles.continueAction') : t('cycles.start')} ]`}
          </button>
          <button type="button" className="dw-button dw-button-ghost dw-button-sm" aria-label={t('cycles.editAction')} title={t('cycles.editAction')} onClick={onEdit}>
            <Pencil size={14} aria-hidden="true" />
          </button>
          <button
            type="button"
            className="dw-button dw-button-ghost dw-button-sm"
            aria-label={t('cycles.deleteAction')}
            title={t('cycles.deleteAction')}
            onClick={(event) => onDelete(event.currentTarget)}
          >
            <Trash2 size={14} aria-hidden="true" />
          </button>
        </div>
      </div>
      {progress && (
        <div
          role="progressbar"
          aria-label={t('cycles.progress')}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
          className="h-1 w-full bg-cream-deep"
        >
          <div className="h-full bg-matcha" style={{ width: `${percent}%` }} />
        </div>
      )}

      <section className="flex flex-col gap-2" aria-label={t('cycles.quickStartHint')}>
        <p className="dw-label-meta text-espresso-soft">{t('cycles.quickStartHint')}</p>
        <ReorderableList
          items={steps}
          itemLabel={itemLabel}
          disabled={reorderDisabled}
          modifiers={MODIFIERS}
          className="flex flex-col"
          onReorder={(items, move) => onReorder(items.map((item) => item.id), move)}
        >
          {({ item, index, handleProps }) => (
            <div className="flex flex-col items-stretch">
              <div className="flex items-center gap-2" data-step-state={stateOf(index)}>
                <ReorderHandle label={`${t('cycles.reorderItem')} — ${item.label}`} handleProps={handleProps} disabled={reorderDisabled} />
                <button
                  type="button"
                  title={`${t('cycles.start')} — ${item.label}`}
                  aria-label={`${t('cycles.start')} — ${item.label}`}
                  className={`flex min-w-0 flex-1 items-center gap-2 border px-3 py-2 text-left text-sm ${
                    stateOf(index) === 'active' ? 'font-bold' : ''
                  } ${stateOf(index) === 'completed' ? 'opacity-50' : ''}`}
                  style={{ borderColor: stepColor(theme, item) }}
                  onClick={() => onOpen(index)}
                >
                  <StepIcon itemType={item.item_type} />
                  <span className="min-w-0 flex-1 truncate">{item.label}</span>
                  <span className="font-mono-ui text-xs">{`${item.duration_minutes}m`}</span>
                </button>
              </div>
              {index < count - 1 && <ArrowDown size={12} aria-hidden="true" className="ml-14 my-0.5 text-espresso-faint" />}
            </div>
          )}
        </ReorderableList>
        {showReorderNote && <p className="text-xs text-espresso-soft">{t('cycles.reorderDisabledActive')}</p>}
        {reorderFailed && (
          <p role="alert" className="text-xs text-clay">
            {t('cycles.reorderError')}
          </p>
        )}
      </section>
    </article>
  );
}
