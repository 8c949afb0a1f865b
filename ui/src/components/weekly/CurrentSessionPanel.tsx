import { ArrowRight } from 'lucide-react';
import { useCallback, useRef } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../../contexts/LanguageContext';
import { usePictureInPicture } from '../../contexts/pip/usePictureInPicture';
import {
  timerAt,
  useClockWriter,
  useTimerClockSelector,
  useTimerClockSource,
  useTimerStatus,
} from '../../contexts/timer/useTimer';
import { formatClock } from '../../timer/clock';
import type { EngineClock } from '../../timer/engineState';
import { setTextInPlace } from '../timer/setTextInPlace';
import { summarizeTimer, timerSessionExists } from '../timer/timerSummary';
import { useCategoryNamer } from '../timer/useCategoryName';

/**
 * The running or paused session at the foot of the routine page, unless the floating timer shows it. It
 * renders with the timer's status; each second it writes its clock itself (`useClockWriter`).
 */
export function CurrentSessionPanel() {
  const t = useTranslation();
  const status = useTimerStatus();
  const source = useTimerClockSource();
  const navigate = useNavigate();
  const floating = usePictureInPicture();
  const nameOf = useCategoryNamer();
  const categoryName = nameOf(status.categoryId);
  const exists = useTimerClockSelector(
    useCallback((clock: EngineClock) => timerSessionExists(timerAt(status, clock)), [status]),
  );
  const clockText = useRef<HTMLSpanElement>(null);
  const write = useCallback(
    (clock: EngineClock) => {
      const shown = summarizeTimer(timerAt(status, clock), categoryName, t).shownSeconds;
      if (clockText.current) setTextInPlace(clockText.current, formatClock(shown));
    },
    [status, categoryName, t],
  );
  useClockWriter(write);
  if (!exists || floating.isActive) return null;
  const timer = timerAt(status, source.getClock());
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
        <span ref={clockText} className="font-mono-ui text-3xl tabular-nums">
          {formatClock(summary.shownSeconds)}
        </span>
        <button type="button" className="dw-button dw-button-sm" onClick={() => navigate(timer.activeCycle ? '/cycles' : '/timer')}>
          {t('weeklyTasks.openTimer')}
          <ArrowRight size={12} aria-hidden="true" />
        </button>
      </div>
    </section>
  );
}
