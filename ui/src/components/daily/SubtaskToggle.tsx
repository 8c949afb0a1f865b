import { Check } from 'lucide-react';
import { useTranslation } from '../../contexts/LanguageContext';

/** The round done toggle of a subtask. */
export function SubtaskToggle({ done, disabled, onToggle }: { done: boolean; disabled: boolean; onToggle: () => void }) {
  const t = useTranslation();
  return (
    <button
      type="button"
      className={`inline-flex h-5 w-5 flex-none items-center justify-center rounded-full border ${done ? 'border-matcha text-matcha' : 'border-line'}`}
      aria-label={done ? t('dailyPlanner.markSubtaskUndone') : t('dailyPlanner.markSubtaskDone')}
      aria-pressed={done}
      disabled={disabled}
      onClick={onToggle}
    >
      {done && <Check size={12} aria-hidden="true" />}
    </button>
  );
}
