import { useState } from 'react';
import { Area, AreaChart, Bar, BarChart, Tooltip, XAxis, YAxis } from 'recharts';
import { useTranslation } from '../../contexts/LanguageContext';
import type { CompletionFigures } from '../../data/reports/completions';
import { useLabelLists } from '../../i18n/labelLists';
import { ChartDataTable, type ChartDataRow } from './ChartDataTable';
import { CHART_FONT } from './FocusBarChart';
import { useChartColors } from './chartColors';
import { FigureTile, SectionHeading } from './FigureTile';
import { ChartArea, type ChartDrawing } from './ChartArea';
import { AXIS_IN_PLACE, axisTick, IN_PLACE } from './axisTick';

type View = 'daily' | 'weekly' | 'monthly' | 'annual';
const VIEWS: readonly View[] = ['daily', 'weekly', 'monthly', 'annual'];

function Ring({ pct, colors }: { pct: number; colors: { accent: string; track: string } }) {
  const radius = (152 - 16) / 2;
  const length = 2 * Math.PI * radius;
  return (
    <svg width={152} height={152} aria-hidden="true" className="-rotate-90">
      <circle cx={76} cy={76} r={radius} fill="none" stroke={colors.track} strokeWidth={16} />
      <circle cx={76} cy={76} r={radius} fill="none" stroke={colors.accent} strokeWidth={16} strokeDasharray={`${(pct / 100) * length} ${length}`} />
    </svg>
  );
}

/** Completed weekly activities and daily tasks: today, by weekday, this month and the last year. */
export function TaskAnalyticsCard({ figures }: { figures: CompletionFigures }) {
  const t = useTranslation();
  const labels = useLabelLists();
  const colors = useChartColors();
  const [view, setView] = useState<View>('daily');
  const title = t('reports.taskAnalytics');
  const mostProductive = figures.mostProductiveWeekday ? labels.weekdaysShort[figures.mostProductiveWeekday - 1]! : '—';
  const nothingScheduled = figures.today.scheduled === 0;
  const axis = axisTick(colors.inkFaint);
  // For axes at a fixed label interval, whose labels are never measured.
  const fixedAxis = axisTick(colors.inkFaint, { measured: false });

  let chart: { rows: ChartDataRow[]; drawing: (size: ChartDrawing) => React.ReactElement } | null = null;
  if (view === 'weekly') {
    const data = figures.byWeekday.map((day) => ({ ...day, label: labels.weekdaysShort[day.weekday - 1]! }));
    chart = {
      rows: data.map((day) => ({ label: day.label, value: `${day.completed} ${t('taskAnalytics.completed')} · ${day.total} ${t('taskAnalytics.onRoutineNow')}` })),
      drawing: ({ width, height, interactive }) => (
        <BarChart width={width} height={height} data={data}>
          <XAxis dataKey="label" tick={axis} stroke={colors.line} />
          <YAxis allowDecimals={false} tick={fixedAxis} interval={0} stroke={colors.line} width={32} />
          {interactive ? (
            <Tooltip
              content={({ active, payload }) => {
                const day = active ? payload?.[0]?.payload : undefined;
                return day ? (
                  <div className="dw-popover px-3 py-2" style={CHART_FONT}>
                    {`${day.completed} ${t('taskAnalytics.completed')} · ${day.total} ${t('taskAnalytics.onRoutineNow')}`}
                  </div>
                ) : null;
              }}
            />
          ) : null}
          <Bar dataKey="completed" fill={colors.ink} maxBarSize={28} isAnimationActive={false} />
        </BarChart>
      ),
    };
  } else if (view === 'monthly') {
    chart = {
      rows: figures.thisMonth.map((day) => ({ label: String(day.day), value: `${day.running} ${t('taskAnalytics.cumulative')}` })),
      drawing: ({ width, height, interactive }) => (
        // Drawn in place, listed in the layers' order (area, axes); the pointer's cursor line and the
        // active dot keep their layers above them.
        <AreaChart width={width} height={height} data={figures.thisMonth}>
          {interactive ? (
            <Tooltip
              content={({ active, payload }) => {
                const day = active ? payload?.[0]?.payload : undefined;
                return day ? (
                  <div className="dw-popover px-3 py-2" style={CHART_FONT}>
                    {`${t('taskAnalytics.day')} ${day.day}`}
                    {day.count > 0 ? ` +${day.count} ${t('taskAnalytics.thatDay')} ·` : ''}
                    {` ${day.running} ${t('taskAnalytics.cumulative')}`}
                  </div>
                ) : null;
              }}
            />
          ) : null}
          <Area zIndex={IN_PLACE} type="stepAfter" dataKey="running" stroke={colors.accent} fill={colors.accent} fillOpacity={0.2} isAnimationActive={false} />
          <XAxis {...AXIS_IN_PLACE} dataKey="day" tick={fixedAxis} stroke={colors.line} interval={2} />
          <YAxis {...AXIS_IN_PLACE} allowDecimals={false} tick={fixedAxis} interval={0} stroke={colors.line} width={32} />
        </AreaChart>
      ),
    };
  } else if (view === 'annual') {
    const data = figures.lastTwelveMonths.map((month) => ({ ...month, label: labels.monthsShort[month.month]! }));
    chart = {
      rows: data.map((month) => ({ label: `${month.label} ${month.year}`, value: String(month.count) })),
      drawing: ({ width, height, interactive }) => (
        <BarChart width={width} height={height} data={data}>
          <XAxis dataKey="label" tick={axis} stroke={colors.line} />
          <YAxis allowDecimals={false} tick={fixedAxis} interval={0} stroke={colors.line} width={32} />
          {interactive ? <Tooltip cursor={{ fill: colors.cursorFill }} /> : null}
          <Bar dataKey="count" fill={colors.ink} maxBarSize={28} isAnimationActive={false} />
        </BarChart>
      ),
    };
  }

  return (
    <section className="dw-card flex flex-col gap-4 p-4">
      <SectionHeading title={title} />
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <FigureTile label={t('taskAnalytics.totalCompleted')} value={String(figures.totalCompleted)} />
        <FigureTile label={t('taskAnalytics.completionRate')} value={`${figures.today.pct}%`} />
        <FigureTile label={t('taskAnalytics.mostProductiveDay')} value={mostProductive} />
      </div>
      <div role="tablist" aria-label={t('taskAnalytics.views')} className="flex gap-2">
        {VIEWS.map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={view === name}
            className={`dw-button dw-button-sm ${view === name ? 'dw-button-primary' : 'dw-button-ghost'}`}
            onClick={() => setView(name)}
          >
            {t(`taskAnalytics.${name}`)}
          </button>
        ))}
      </div>
      {view === 'daily' ? (
        <div className="flex flex-col items-center gap-2">
          <div className="relative">
            <Ring pct={figures.today.pct} colors={colors} />
            <span className="absolute inset-0 flex items-center justify-center font-mono text-2xl">
              {nothingScheduled ? '—' : `${figures.today.pct}%`}
            </span>
          </div>
          <span className="font-mono">{`${figures.today.done}/${figures.today.scheduled}`}</span>
          <span className="text-espresso-soft">
            {t(nothingScheduled ? 'taskAnalytics.tasksScheduledToday' : 'taskAnalytics.tasksDoneToday')}
          </span>
        </div>
      ) : chart ? (
        <>
          <div aria-hidden="true" style={{ height: 220 }}>
            <ChartArea>{chart.drawing}</ChartArea>
          </div>
          <ChartDataTable caption={title} rows={chart.rows} />
          {view !== 'weekly' && figures.totalCompleted === 0 ? <p className="text-espresso-soft">{t('taskAnalytics.noHistory')}</p> : null}
        </>
      ) : null}
    </section>
  );
}
