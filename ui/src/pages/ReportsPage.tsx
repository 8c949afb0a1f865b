import { useDeferredValue, useEffect, useMemo, useState, type ReactNode } from 'react';
import { LogSessionDialog } from '../components/sessions/LogSessionDialog';
import { categoryDisplayName } from '../components/categories/categoryDisplay';
import { useAuth } from '../contexts/auth/AuthContext';
import { useLanguage } from '../contexts/LanguageContext';
import { localDayKey } from '../contexts/sessions/dayKey';
import { addDays } from '../data/reports/calendar';
import { customRangeBounds, loadingWindowStart, parseCustomRange, shortDayLabel } from '../data/reports/loadingWindow';
import { periodRange, type CustomRange, type ReportPeriod } from '../data/reports/periods';
import { reportFigures, summaryKind } from '../data/reports/reportFigures';
import { addPageFragment } from '../i18n/dictionaries';
import { fragment as reportTexts } from '../i18n/fragments/reports';
import { useLabelLists } from '../i18n/labelLists';
import { CategoryBreakdownCard, FocusTypeCard } from './reports/CategoryCards';
import { FocusBarChart } from './reports/FocusBarChart';
import { FocusHeatmap } from './reports/FocusHeatmap';
import { GoalChartCard } from './reports/GoalChartCard';
import { InsightsDialog } from './reports/InsightsDialog';
import { DrawnInTurn } from './reports/DrawnInTurn';
import { CustomRangeFields, PeriodTabs, periodLabelKey } from './reports/PeriodControls';
import { Placeholder } from './reports/Placeholder';
import { SectionHeading } from './reports/FigureTile';
import { SessionLog } from './reports/SessionLog';
import { SummaryPanel } from './reports/SummaryPanel';
import { TaskAnalyticsCard } from './reports/TaskAnalyticsCard';
import { TimeOfDayCard } from './reports/TimeOfDayCard';
import { TodaySection } from './reports/TodaySection';
import { usePreparedWhileLoading } from './reports/usePreparedWhileLoading';
import { useReportData } from './reports/useReportData';

addPageFragment(reportTexts);

const DISTRIBUTION_DETAIL_KEYS: Partial<Record<ReportPeriod, string>> = {
  day: 'reports.hourlyToday',
  week: 'reports.monSun',
  month: 'reports.byDay',
  year: 'reports.byMonth',
};

// About the sections' heights while they wait for their turn (below the first screen).
const DISTRIBUTION_WAITING_HEIGHT = 700;
const BREAKDOWN_WAITING_HEIGHT = 1100;

/** The clock the figures are computed against: refreshed every minute, so a new day shows up. */
function useMinuteClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 60_000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

export default function ReportsPage() {
  const { t, formatHour } = useLanguage();
  const { user, goalConfig } = useAuth();
  const labelLists = useLabelLists();
  const now = useMinuteClock();
  usePreparedWhileLoading(formatHour);

  const [period, setPeriod] = useState<ReportPeriod>('week');
  // The range fields open on the last seven days, which is also the range applied until a change.
  const [custom, setCustom] = useState<CustomRange>(() => ({ start: addDays(now, -6), end: addDays(now, 0) }));
  const [typed, setTyped] = useState(() => ({ start: localDayKey(custom.start), end: localDayKey(custom.end) }));
  const [logOpen, setLogOpen] = useState(false);
  const [insightsOpen, setInsightsOpen] = useState(false);

  // The loading window moves only with the period or the range, not with the minute clock.
  const [windowMoment, setWindowMoment] = useState(now);
  const appliedCustom = period === 'custom' ? custom : null;
  const from = useMemo(
    () => loadingWindowStart(periodRange(period, windowMoment, appliedCustom), windowMoment),
    [period, windowMoment, appliedCustom],
  );
  const { sessionList, completions, plans, retry } = useReportData(from);
  const { sessions, loading, failed, addManualSession, deleteSession } = sessionList;
  // The figures and the page drawn from them follow the rows as a background render, which yields to
  // the browser between components instead of holding it for the whole page when the rows arrive.
  const shownSessions = useDeferredValue(sessions);
  const shownLoading = useDeferredValue(loading);
  const shownFailed = useDeferredValue(failed);

  const labels = useMemo(
    () => ({ ...labelLists, hour: (hour: number) => formatHour(hour, { compact: true }) }),
    [labelLists, formatHour],
  );
  const figures = useMemo(
    () =>
      reportFigures({
        sessions: shownSessions,
        completions,
        weeklyActivities: plans.activityDays,
        dailyTaskCount: plans.dailyTaskCount,
        goal: goalConfig,
        now,
        period,
        custom: appliedCustom,
        labels,
        categoryName: (name) => (name ? categoryDisplayName(name, t) : t('common.uncategorized')),
      }),
    [shownSessions, completions, plans, goalConfig, now, period, appliedCustom, labels, t],
  );
  const shown = shownLoading ? null : figures;

  const bounds = customRangeBounds(now, user?.created_at);
  const rangeLabel =
    period === 'custom'
      ? `${shortDayLabel(figures.range.start)} – ${shortDayLabel(figures.range.end)}`
      : t(periodLabelKey(period));
  const distributionDetail = DISTRIBUTION_DETAIL_KEYS[period] ? t(DISTRIBUTION_DETAIL_KEYS[period]) : rangeLabel;
  const kind = summaryKind(period, figures.range);
  const empty = !shownLoading && figures.clipped.length === 0;

  // With the figures in, the sections between the top of the page and the heatmap wait for turns of
  // their own; while the rows load they show their placeholders at once.
  const laterInPage = (waitingHeight: number, sections: ReactNode) =>
    shown ? <DrawnInTurn waitingHeight={waitingHeight}>{sections}</DrawnInTurn> : sections;

  function choosePeriod(next: ReportPeriod) {
    setPeriod(next);
    setWindowMoment(Date.now());
  }

  function typeRange(start: string, end: string) {
    setTyped({ start, end });
    const range = parseCustomRange(start, end, bounds);
    if (range) {
      setCustom(range);
      setWindowMoment(Date.now());
    }
  }

  return (
    <div className="flex flex-col gap-6 p-6 md:p-10">
      <header className="flex flex-wrap items-start justify-between gap-4">
        <div className="flex flex-col gap-1">
          <h1 className="dw-heading-major">{`[ ${t('reports.title').toUpperCase()} ]`}</h1>
          <p className="text-espresso-soft">{t('reports.subtitle')}</p>
        </div>
        <button type="button" className="dw-button dw-button-primary" onClick={() => setLogOpen(true)}>
          {t('reports.logSession')}
        </button>
      </header>

      <div className="flex flex-wrap items-center justify-between gap-3">
        <PeriodTabs period={period} onChange={choosePeriod} />
        <button type="button" className="dw-button dw-button-secondary" onClick={() => setInsightsOpen(true)}>
          {t('reports.insightsButton')}
        </button>
      </div>

      {period === 'custom' ? (
        <CustomRangeFields
          start={typed.start}
          end={typed.end}
          min={localDayKey(bounds.earliest)}
          max={localDayKey(bounds.latest)}
          onChange={typeRange}
        />
      ) : null}

      {shownFailed ? (
        <div role="alert" className="dw-card flex flex-wrap items-center justify-between gap-3 p-4">
          <span>{t('reports.loadError')}</span>
          <button type="button" className="dw-button dw-button-secondary" onClick={retry}>
            {t('reports.retry')}
          </button>
        </div>
      ) : null}

      <SummaryPanel figures={shown} kind={kind} timeDistributionCaption={`${t('reports.timeDistribution')} · ${distributionDetail}`} />
      <TodaySection figures={shown} />

      {laterInPage(
        DISTRIBUTION_WAITING_HEIGHT,
        <>
          {empty ? (
            <section className="dw-card flex flex-col gap-2 p-6">
              <p className="font-semibold">{t('reports.emptyStateTitle')}</p>
              <p className="text-espresso-soft">{t('reports.emptyStateHint')}</p>
            </section>
          ) : (
            <section className="dw-card flex flex-col gap-3 p-4">
              <SectionHeading title={t('reports.timeDistribution')} detail={distributionDetail} />
              {shown ? (
                <FocusBarChart
                  buckets={shown.buckets}
                  caption={`${t('reports.timeDistribution')} · ${distributionDetail}`}
                  goalLine={period === 'week' || period === 'month' || period === 'custom'}
                  minWidth={period === 'day' ? 650 : period === 'week' || period === 'year' ? undefined : 700}
                />
              ) : (
                <Placeholder height={240} />
              )}
            </section>
          )}

          <TimeOfDayCard figures={shown} rangeLabel={rangeLabel} />
        </>,
      )}
      {laterInPage(
        BREAKDOWN_WAITING_HEIGHT,
        <>
          {shown && !empty ? <GoalChartCard figures={shown} /> : null}
          {shown ? <TaskAnalyticsCard figures={shown.completions} /> : <Placeholder height={320} />}
          {shown && !empty ? (
            <div className="grid grid-cols-1 gap-6 lg:grid-cols-2">
              <CategoryBreakdownCard groups={shown.categories} />
              <FocusTypeCard split={shown.focusTypes} />
            </div>
          ) : null}
        </>,
      )}
      {shown ? <FocusHeatmap columns={shown.heatmap} /> : <Placeholder height={160} />}
      {shown ? <SessionLog sessions={shownSessions} onDelete={deleteSession} /> : <Placeholder height={200} />}

      {logOpen ? <LogSessionDialog onSave={addManualSession} onClose={() => setLogOpen(false)} /> : null}
      {insightsOpen && user ? (
        <InsightsDialog userId={user.id} sessions={sessions} loading={loading} onClose={() => setInsightsOpen(false)} />
      ) : null}
    </div>
  );
}
