import { Bar, CartesianGrid, Cell, ComposedChart, Line, Tooltip, XAxis, YAxis } from 'recharts';
import { useTranslation } from '../../contexts/LanguageContext';
import type { ChartBucket } from '../../data/reports/chartBuckets';
import { formatHoursLabel, formatMinutesLabel } from '../../i18n/durationLabels';
import { useChartColors } from './chartColors';
import { ChartDataTable } from './ChartDataTable';
import { ChartArea } from './ChartArea';
import { AXIS_IN_PLACE, axisTick, CHART_FONT, IN_PLACE, NO_GRID_POINTS } from './axisTick';
import { labelInterval } from './labelInterval';
import { wholeValueTicks } from './valueTicks';

const MARGIN = { top: 8, right: 8, bottom: 0, left: 0 };
const Y_AXIS_WIDTH = 44;

export { CHART_FONT };

/** 0 to the largest value × 1.15, rounded up to a multiple of 10 (60 when nothing is above 0). */
export function chartCeiling(values: readonly number[]): number {
  const largest = Math.max(0, ...values);
  return largest > 0 ? Math.ceil((largest * 1.15) / 10) * 10 : 60;
}

export interface FocusBarChartProps {
  buckets: readonly ChartBucket[];
  caption: string;
  /** Dashed line through the buckets' goal minutes. */
  goalLine?: boolean;
  /** Highlight the bar at this index instead of the first current one. */
  highlight?: number;
  minWidth?: number;
  /** Show every n-th label (the first and last always). */
  labelEvery?: number;
}

/** The reports' bar chart of minutes per bucket, the current one highlighted. */
export function FocusBarChart({ buckets, caption, goalLine = false, highlight, minWidth, labelEvery }: FocusBarChartProps) {
  const t = useTranslation();
  const colors = useChartColors();
  const highlighted = highlight ?? buckets.findIndex((bucket) => bucket.isCurrent);
  const ceiling = chartCeiling(buckets.flatMap((bucket) => [bucket.minutes, goalLine ? (bucket.goalMinutes ?? 0) : 0]));
  const data = buckets.map((bucket, index) => ({ ...bucket, index }));
  const lastIndex = buckets.length - 1;
  const yTicks = wholeValueTicks(ceiling);
  const valueTick = axisTick(colors.inkFaint, { measured: false });
  return (
    <div>
      <div className="dw-report-scroll-clip overflow-x-auto" aria-hidden="true">
        <div style={{ minWidth, height: 240 }}>
          <ChartArea>
            {({ width, height, interactive }) => {
              const labelGap = labelEvery
                ? labelEvery - 1
                : labelInterval(
                    data.map((bucket) => bucket.label),
                    width - MARGIN.left - MARGIN.right - Y_AXIS_WIDTH,
                  );
              return (
                <ComposedChart width={width} height={height} data={data} margin={MARGIN} barCategoryGap="15%">
                  <CartesianGrid zIndex={IN_PLACE} strokeDasharray="3 3" stroke={colors.gridLine} vertical={false} verticalCoordinatesGenerator={NO_GRID_POINTS} />
                  {interactive ? (
                    <Tooltip
                      cursor={{ fill: colors.cursorFill }}
                      content={({ active, payload }) => {
                        const bucket = active ? (payload?.[0]?.payload as ChartBucket | undefined) : undefined;
                        if (!bucket) return null;
                        return (
                          <div className="dw-popover px-3 py-2" style={CHART_FONT}>
                            <div>{bucket.label}</div>
                            <div>
                              {bucket.minutes >= 60 ? `${formatHoursLabel(bucket.minutes)} · ` : ''}
                              {`${Math.round(bucket.minutes)}m ${t('reports.focusedSuffix')}`}
                            </div>
                            {bucket.isRestDay ? <div>{t('reports.restDay')}</div> : null}
                          </div>
                        );
                      }}
                    />
                  ) : null}
                  <Bar zIndex={IN_PLACE} dataKey="minutes" maxBarSize={28} isAnimationActive={false}>
                    {data.map((bucket) => (
                      <Cell
                        key={bucket.date + bucket.label}
                        fill={
                          bucket.index === highlighted ? colors.accent : bucket.isRestDay ? colors.inkFaint : colors.ink
                        }
                        fillOpacity={bucket.index !== highlighted && bucket.isRestDay ? 0.35 : 1}
                      />
                    ))}
                  </Bar>
                  {goalLine ? (
                    <Line
                      zIndex={IN_PLACE}
                      dataKey="goalMinutes"
                      stroke={colors.inkFaint}
                      strokeDasharray="4 4"
                      dot={{ r: 2 }}
                      isAnimationActive={false}
                    />
                  ) : null}
                  <XAxis
                    {...AXIS_IN_PLACE}
                    dataKey="label"
                    tick={axisTick(colors.inkFaint, { measured: typeof labelGap !== 'number' })}
                    interval={labelGap}
                    minTickGap={30}
                    tickFormatter={(value: string, index: number) =>
                      labelEvery && index % labelEvery !== 0 && index !== lastIndex ? '' : value
                    }
                    stroke={colors.line}
                  />
                  <YAxis
                    {...AXIS_IN_PLACE}
                    domain={[0, ceiling]}
                    ticks={yTicks}
                    niceTicks="none"
                    allowDecimals={false}
                    tickFormatter={(value: number) => formatHoursLabel(value)}
                    tick={valueTick}
                    interval={0}
                    stroke={colors.line}
                    width={Y_AXIS_WIDTH}
                  />
                </ComposedChart>
              );
            }}
          </ChartArea>
        </div>
      </div>
      <ChartDataTable
        caption={caption}
        rows={buckets.map((bucket) => ({
          label: bucket.label,
          value:
            formatMinutesLabel(bucket.minutes) +
            (goalLine && bucket.goalMinutes !== undefined ? ` / ${formatMinutesLabel(bucket.goalMinutes)}` : ''),
        }))}
      />
    </div>
  );
}
