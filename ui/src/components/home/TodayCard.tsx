import { Target } from 'lucide-react';
import { useTranslation } from '../../contexts/LanguageContext';
import { countText, DAYS, SESSIONS } from '../../i18n/countText';
import { formatMinutesLabel } from '../../i18n/durationLabels';
import type { TodayFigures } from './homeFigures';

interface TodayCardProps {
  figures: TodayFigures;
  onAdjustGoal: () => void;
}

/** Today's focus against the daily goal, the session count and the streak. */
export function TodayCard({ figures, onAdjustGoal }: TodayCardProps) {
  const t = useTranslation();
  const goal = figures.goal > 0 ? formatMinutesLabel(figures.goal) : t('dashboard.rest');
  return (
    <section className="dw-card flex flex-col gap-3 p-6" aria-labelledby="home-today">
      <div className="flex items-center justify-between gap-3">
        <h2 id="home-today" className="dw-label-meta text-espresso-soft">
          {t('dashboard.today')}
        </h2>
        <button
          type="button"
          className="dw-button dw-button-ghost dw-button-sm"
          title={t('dailyGoal.adjustGoal')}
          onClick={onAdjustGoal}
        >
          <Target size={14} aria-hidden="true" />
          {t('dailyGoal.adjustGoal')}
        </button>
      </div>
      <p className="font-mono-ui text-2xl text-espresso">{`${formatMinutesLabel(figures.minutes)} / ${goal}`}</p>
      <div
        role="progressbar"
        aria-label={t('dashboard.todayProgress')}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={figures.progress}
        className="h-1.5 w-full overflow-hidden rounded-full bg-[var(--border)]"
      >
        <div className="h-full bg-matcha" style={{ width: `${figures.progress}%` }} />
      </div>
      <div className="flex flex-wrap gap-6 text-sm text-espresso-soft">
        <span>{countText(figures.sessions, SESSIONS, t)}</span>
        <span>{countText(figures.streak, DAYS, t)}</span>
      </div>
    </section>
  );
}
