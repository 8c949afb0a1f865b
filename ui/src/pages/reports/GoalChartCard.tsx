import { Bar, CartesianGrid, Cell, ComposedChart, ReferenceLine, Tooltip, XAxis, YAxis } from 'recharts';
import { useTranslation } from '../../contexts/LanguageContext';
import type { ReportFigures } from '../../data/reports/reportFigures';
import type { FocusSession } from '../../data/focusSessions';
import { CHART_FONT, FocusBarChart } from './FocusBarChart';
import { ChartDataTable } from './ChartDataTable';
import { useChartColors } from './chartColors';
import { SectionHeading } from './FigureTile';
import { ChartArea } from './ChartArea';
import { AXIS_IN_PLACE, axisTick, IN_PLACE, NO_GRID_POINTS } from './axisTick';
import { labelInterval } from './labelInterval';

// The chart toolkit's default margins, which the month chart has always been drawn with.
const MONTH_MARGIN = { top: 5, right: 5, bottom: 5, left: 5 };

/** Studied time against the daily goal: goal rows, or month hit rates in the year. */
export function GoalChartCard({ figures }: { figures: ReportFigures<FocusSession> }) {
  const t = useTranslation();
  const colors = useChartColors();
  const title = t('dailyGoalChart.title');
  const { hit, total, pct } = figures.goalSummary;
  const allHit = total > 0 && hit === total;
  const monthRows = figures.monthRows ?? [];
  const valueTick = axisTick(colors.inkFaint, { measured: false });
  return (
    <section className="dw-card flex flex-col gap-3 p-4">
      <SectionHeading title={title} detail={t('dailyGoalChart.subtitle')} />
      <p className="font-mono text-sm">
        {t('dailyGoalChart.hitRate')} <span className={allHit ? 'text-matcha' : ''}>{`${hit}/${total}`}</span>
        {` (${pct}%)`}
      </p>
      {figures.goalRows ? (
        <FocusBarChart buckets={figures.goalRows} caption={title} goalLine minWidth={figures.goalRows.length > 14 ? figures.goalRows.length * 40 : undefined} />
      ) : (
        <>
          <div aria-hidden="true" style={{ height: 240 }}>
            <ChartArea>
              {({ width, height, interactive }) => {
                const labelGap = labelInterval(
                  monthRows.map((row) => row.label),
                  width - MONTH_MARGIN.left - MONTH_MARGIN.right - 44,
                );
                // Its parts are drawn in place, listed in the layers' order (grid, bars, target line,
                // axes); the pointer's cursor line and the target's label keep their layers above them.
                return (
                  <ComposedChart width={width} height={height} data={monthRows} margin={MONTH_MARGIN}>
                    <CartesianGrid zIndex={IN_PLACE} strokeDasharray="3 3" stroke={colors.gridLine} vertical={false} verticalCoordinatesGenerator={NO_GRID_POINTS} />
                    {interactive ? (
                      <Tooltip
                        cursor={{ fill: colors.cursorFill }}
                        content={({ active, payload }) => {
                          const row = active ? payload?.[0]?.payload : undefined;
                          if (!row) return null;
                          return (
                            <div className="dw-popover px-3 py-2" style={CHART_FONT}>
                              {`[ ${row.label} | Studied: ${row.actualMonthlyHours.toFixed(1)}h / Target: ${row.monthlyGoalHours.toFixed(1)}h (${row.hitRate}%) ]`}
                            </div>
                          );
                        }}
                      />
                    ) : null}
                    <Bar zIndex={IN_PLACE} dataKey="hitRate" maxBarSize={40} minPointSize={2} isAnimationActive={false}>
                      {monthRows.map((row) => (
                        <Cell key={row.month} fill={row.meetsTarget ? colors.accent : colors.ink} />
                      ))}
                    </Bar>
                    <ReferenceLine zIndex={IN_PLACE} y={100} stroke={colors.inkFaint} strokeDasharray="4 4" label={{ value: '[ 100% TARGET ]', ...CHART_FONT, fill: colors.inkFaint }} />
                    <XAxis
                      {...AXIS_IN_PLACE}
                      dataKey="label"
                      tick={axisTick(colors.inkFaint, { measured: typeof labelGap !== 'number' })}
                      interval={labelGap}
                      stroke={colors.line}
                    />
                    <YAxis {...AXIS_IN_PLACE} domain={[0, 100]} ticks={[0, 25, 50, 75, 100]} niceTicks="none" interval={0} tickFormatter={(value: number) => `${value}%`} tick={valueTick} stroke={colors.line} width={44} />
                  </ComposedChart>
                );
              }}
            </ChartArea>
          </div>
          <ChartDataTable caption={title} rows={monthRows.map((row) => ({ label: row.label, value: `${row.hitRate}%` }))} />
        </>
      )}
    </section>
  );
}
