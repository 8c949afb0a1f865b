import { useTranslation } from '../../contexts/LanguageContext';
import type { ReportFigures } from '../../data/reports/reportFigures';
import type { FocusSession } from '../../data/focusSessions';
import { FocusBarChart } from './FocusBarChart';
import { SectionHeading } from './FigureTile';
import { hourChartBuckets } from './hourBuckets';
import { Placeholder } from './Placeholder';

/** Minutes per hour of day over the period, the peak hour highlighted. */
export function TimeOfDayCard({ figures, rangeLabel }: { figures: ReportFigures<FocusSession> | null; rangeLabel: string }) {
  const t = useTranslation();
  const title = t('reports.timeOfDayEfficiency');
  return (
    <section className="dw-card flex flex-col gap-3 p-4">
      <SectionHeading title={title} detail={rangeLabel} />
      {!figures ? (
        <Placeholder height={240} />
      ) : figures.clipped.length === 0 ? (
        <p className="text-espresso-soft">{t('reports.timeOfDayNoData')}</p>
      ) : (
        <>
          <p className="dw-label-meta text-espresso-soft">
            {t('reports.minutesPerHour')}
            {figures.peakHour ? (
              <>
                {' · '}
                {t('reports.peakHour')} <span className="text-matcha">{figures.peakHour.label}</span>
              </>
            ) : null}
          </p>
          <FocusBarChart buckets={hourChartBuckets(figures.hourly, figures.peakHour?.hour ?? null)} caption={title} />
          <p className="text-xs text-espresso-soft">
            {t(figures.clipped.length < 3 ? 'reports.peakHourDescLimited' : 'reports.peakHourDesc')}
          </p>
        </>
      )}
    </section>
  );
}
