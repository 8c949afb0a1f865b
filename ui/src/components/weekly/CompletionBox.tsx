import { useTranslation } from '../../contexts/LanguageContext';
import { glyphClasses } from '../icons/Glyph';

/** An activity's completion box: checked and locked once done. */
export function CompletionBox({ done, onToggle, small = false }: { done: boolean; onToggle: () => void; small?: boolean }) {
  const t = useTranslation();
  const size = small ? 'h-4 w-4' : 'h-5 w-5';
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={done}
      aria-label={done ? t('weeklyTasks.completedLocked') : t('weeklyTasks.markDone')}
      disabled={done}
      className={`inline-flex ${size} flex-none items-center justify-center border ${done ? `border-matcha bg-matcha text-[var(--surface)] ${glyphClasses('check', small ? 10 : 12)}` : 'border-line'}`}
      onClick={onToggle}
    />
  );
}
