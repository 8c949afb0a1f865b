import { Clock } from 'lucide-react';
import { Link } from 'react-router';
import { useTranslation } from '../../contexts/LanguageContext';
import type { ActivityOccurrence } from '../../data/weeklyActivityRules';
import { CategoryBadge } from '../categories/CategoryBadge';

interface QuickFocusCardProps {
  activity: ActivityOccurrence | null;
  /** Minutes shown without an activity: the timer's work minutes. */
  workMinutes: number;
  onStart: () => void;
}

/** The next planned activity with a category, one click from a focus session. */
export function QuickFocusCard({ activity, workMinutes, onStart }: QuickFocusCardProps) {
  const t = useTranslation();
  return (
    <section className="dw-card flex flex-col gap-3 p-6" aria-labelledby="home-quick-focus">
      <div className="flex items-center justify-between gap-3">
        <p className="dw-label-meta text-espresso-soft">{t('dashboard.quickFocus')}</p>
        <Link to="/cycles" className="dw-label-meta text-matcha hover:underline">
          {t('dashboard.studyPlan')}
        </Link>
      </div>
      <h2 id="home-quick-focus" className="dw-heading-section">
        {activity ? activity.title : t('dashboard.defineNextFocus')}
      </h2>
      <div className="flex flex-wrap items-center gap-3 text-sm text-espresso-soft">
        {activity?.categories ? (
          <CategoryBadge name={activity.categories.name} color={activity.categories.color} />
        ) : (
          <span>{t('dashboard.quickSetup')}</span>
        )}
        <span className="flex items-center gap-1">
          <Clock size={14} aria-hidden="true" />
          {`${activity ? activity.target_minutes : workMinutes} min`}
        </span>
      </div>
      <p className="text-sm text-espresso-soft">{t('dashboard.configureFocusHint')}</p>
      <button type="button" className="dw-button dw-button-primary dw-button-lg self-start" onClick={onStart}>
        {t('dashboard.configureFocus')}
      </button>
    </section>
  );
}
