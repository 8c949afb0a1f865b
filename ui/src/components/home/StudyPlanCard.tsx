import { Link } from 'react-router';
import { useTranslation } from '../../contexts/LanguageContext';
import { twoDigits } from './homeFigures';

interface StudyPlanCardProps {
  cycleName: string;
  step: { label: string; duration_minutes: number };
  /** 0-based. */
  stepIndex: number;
  stepCount: number;
}

/** The study cycle in progress (or the newest one) and its next step. */
export function StudyPlanCard({ cycleName, step, stepIndex, stepCount }: StudyPlanCardProps) {
  const t = useTranslation();
  return (
    <section className="dw-card flex flex-wrap items-center justify-between gap-4 p-6" aria-labelledby="home-study-plan">
      <div className="flex flex-col gap-1">
        <p className="dw-label-meta text-espresso-soft">{t('dashboard.studyPlan')}</p>
        <h2 id="home-study-plan" className="dw-heading-section">
          {cycleName}
        </h2>
        <p className="text-sm text-espresso-soft">
          {`${t('dashboard.nextLabel')}: ${step.label} · ${step.duration_minutes} min`}
        </p>
      </div>
      <div className="flex items-center gap-4">
        <span className="font-mono-ui text-sm text-espresso-soft">{`${twoDigits(stepIndex + 1)} / ${twoDigits(stepCount)}`}</span>
        <Link to="/cycles" className="dw-button dw-button-secondary dw-button-sm">
          {t('dashboard.continueCycle')}
        </Link>
      </div>
    </section>
  );
}
