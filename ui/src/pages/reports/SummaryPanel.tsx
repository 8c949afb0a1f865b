import { TrendingDown, TrendingUp } from 'lucide-react';
import { useTranslation } from '../../contexts/LanguageContext';
import { formatChange, type TrendDirection } from '../../data/reports/comparisons';
import type { ReportFigures, SummaryKind } from '../../data/reports/reportFigures';
import type { FocusSession } from '../../data/focusSessions';
import { formatMinutesLabel } from '../../i18n/durationLabels';
import { FigureTile } from './FigureTile';
import { FocusBarChart } from './FocusBarChart';
import { hourChartBuckets } from './hourBuckets';
import { Placeholder } from './Placeholder';

const TREND_TEXTS: Record<'week' | 'month' | 'year', Record<TrendDirection, [string, string]>> = {
  week: {
    stable: ['reports.insightWeekStableTitle', 'reports.insightWeekStableBody'],
    up: ['reports.insightWeekLateTitle', 'reports.insightWeekLateBody'],
    down: ['reports.insightWeekEarlyTitle', 'reports.insightWeekEarlyBody'],
  },
  month: {
    stable: ['reports.insightMonthStableTitle', 'reports.insightMonthStableBody'],
    up: ['reports.insightMonthUpTitle', 'reports.insightMonthUpBody'],
    down: ['reports.insightMonthDownTitle', 'reports.insightMonthDownBody'],
  },
  year: {
    stable: ['reports.insightYearStableTitle', 'reports.insightYearStableBody'],
    up: ['reports.insightYearH2Title', 'reports.insightYearH2Body'],
    down: ['reports.insightYearH1Title', 'reports.insightYearH1Body'],
  },
};

const BUILD_PATTERN: [string, string] = ['reports.insightBuildPatternTitle', 'reports.insightBuildPatternBody'];

function ChangeValue({ change }: { change: number }) {
  const Icon = change >= 0 ? TrendingUp : TrendingDown;
  return (
    <span className="inline-flex items-center gap-2">
      <Icon aria-hidden="true" size={20} />
      {formatChange(change)}
    </span>
  );
}

export interface SummaryPanelProps {
  figures: ReportFigures<FocusSession> | null;
  kind: SummaryKind;
  timeDistributionCaption: string;
}

/** The top of the reports page: three figures, a panel of what the period shows, and its chart. */
export function SummaryPanel({ figures, kind, timeDistributionCaption }: SummaryPanelProps) {
  const t = useTranslation();
  if (!figures) return <Placeholder height={410} />;

  const second = (() => {
    switch (kind) {
      case 'hourly':
        return { label: t('reports.insightBestWindow'), value: figures.bestWindow?.label ?? '—', detail: t('reports.insightProtectWindow') };
      case 'week':
        return {
          label: t('reports.insightConsistentWindow'),
          value: figures.consistentWindow?.label ?? '—',
          detail: t('reports.insightConsistentWindowDetail'),
        };
      case 'month':
        return figures.comparison
          ? { label: t('reports.insightTrend'), value: <ChangeValue change={figures.comparison.change} />, detail: t('reports.insightVsPreviousMonth') }
          : { label: t('reports.insightActiveDays'), value: String(figures.active.active), detail: t('reports.insightActiveDaysDetail') };
      case 'year':
        return {
          label: t('reports.insightMonthsWithFocus'),
          value: `${figures.active.active} ${t('reports.insightMonthsWithFocusOf')} ${figures.active.elapsed}`,
          detail: t('reports.insightMonthsWithFocusDetail', { elapsed: figures.active.elapsed }),
        };
      case 'longCustom':
        return figures.comparison
          ? { label: t('reports.insightTrend'), value: <ChangeValue change={figures.comparison.change} />, detail: t('reports.insightVsPreviousPeriod') }
          : { label: t('reports.insightConsistency'), value: String(figures.active.active), detail: t('reports.insightActiveDaysDetail') };
    }
  })();

  let panel: [string, string];
  let panelBody: string | null = null;
  if (kind === 'hourly') {
    if (figures.bestWindow && figures.clipped.length >= 2) {
      panel = ['reports.insightMorningTitle', 'reports.insightMorningBody'];
      panelBody = t('reports.insightMorningBody', { window: figures.bestWindow.label });
    } else panel = BUILD_PATTERN;
  } else {
    const texts = TREND_TEXTS[kind === 'longCustom' ? 'month' : kind];
    panel = figures.trend ? texts[figures.trend.direction] : BUILD_PATTERN;
  }

  return (
    <section className="flex flex-col gap-4" aria-label={t('reports.insightSelectedPeriod')}>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <FigureTile label={t('reports.insightFocusTotal')} value={formatMinutesLabel(figures.totalMinutes)} detail={t('reports.insightSelectedPeriod')} />
        <FigureTile label={second.label} value={second.value} detail={second.detail} />
        <FigureTile
          label={t('reports.insightGoalProgress')}
          value={figures.goalProgress === null ? '—' : `${figures.goalProgress}%`}
          detail={
            figures.plannedMinutes > 0
              ? `${formatMinutesLabel(figures.totalMinutes)} / ${formatMinutesLabel(figures.plannedMinutes)}`
              : t('reports.insightNoGoal')
          }
        />
      </div>
      <div className="dw-card flex flex-col gap-2 border-l-4 border-matcha p-4">
        <h3 className="font-semibold">{t(panel[0])}</h3>
        <p className="text-espresso-soft">{panelBody ?? t(panel[1])}</p>
      </div>
      <div className="dw-card p-4">
        {kind === 'hourly' ? (
          <>
            <p className="dw-label-meta mb-2">
              {t('reports.insightHourlyEvidence')}{' '}
              <span className="text-matcha">{figures.bestWindow?.label ?? ''}</span>
            </p>
            <FocusBarChart
              buckets={hourChartBuckets(figures.hourly, figures.peakHour?.hour ?? null)}
              caption={t('reports.insightHourlyEvidence')}
              labelEvery={4}
            />
          </>
        ) : (
          <>
            <p className="dw-label-meta mb-2">{t('reports.timeDistribution')}</p>
            <FocusBarChart buckets={figures.buckets} caption={timeDistributionCaption} />
          </>
        )}
      </div>
    </section>
  );
}
