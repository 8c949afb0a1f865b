import { ArrowRight } from 'lucide-react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../../contexts/LanguageContext';
import { usePictureInPicture } from '../../contexts/pip/usePictureInPicture';
import { useTimer } from '../../contexts/timer/useTimer';
import { formatClock } from '../../timer/clock';
import { summarizeTimer, timerSessionExists } from '../timer/timerSummary';
import { useCategoryNamer } from '../timer/useCategoryName';

/** The running or paused session at the foot of the routine page, unless the floating timer shows it. */
export function CurrentSessionPanel() {
  const t = useTranslation();
  const timer = useTimer();
  const navigate = useNavigate();
  const floating = usePictureInPicture();
  const nameOf = useCategoryNamer();
  if (!timerSessionExists(timer) || floating.isActive) return null;
  const categoryName = nameOf(timer.categoryId);
  const summary = summarizeTimer(timer, categoryName, t);
  return (
    <section
      aria-label={t('weeklyTasks.currentSession')}
      data-state={summary.running ? 'running' : 'paused'}
      className={`dw-card flex items-center justify-between gap-4 p-4 ${summary.running ? 'border-l-2 border-l-[var(--accent)]' : ''}`}
    >
      <div className="flex min-w-0 flex-col gap-1">
        <h2 className="dw-heading-section text-espresso-soft">{t('weeklyTasks.currentSession')}</h2>
        <span className={`dw-label-meta inline-flex items-center gap-1 ${summary.running ? 'text-matcha' : 'text-espresso-soft'}`}>
          <span aria-hidden="true" className="inline-block h-2 w-2 bg-current" />
          {summary.running ? t('timer.running') : t('timer.paused')}
        </span>
        <span className="truncate text-xl">{summary.title}</span>
        {categoryName && categoryName !== summary.title && <span className="text-sm text-espresso-soft">{categoryName}</span>}
      </div>
      <div className="flex flex-col items-end gap-2">
        <span className="font-mono-ui text-3xl tabular-nums">{formatClock(summary.shownSeconds)}</span>
        <button type="button" className="dw-button dw-button-sm" onClick={() => navigate(timer.activeCycle ? '/cycles' : '/timer')}>
          {t('weeklyTasks.openTimer')}
          <ArrowRight size={12} aria-hidden="true" />
        </button>
      </div>
    </section>
  );
}
