import { Bar, BarChart, Cell, Tooltip, XAxis, YAxis } from 'recharts';
import { categoryDisplayColor } from '../../components/categories/categoryDisplay';
import { useTranslation } from '../../contexts/LanguageContext';
import type { CategoryGroup, FocusTypeSplit } from '../../data/reports/breakdown';
import { formatMinutesLabel } from '../../i18n/durationLabels';
import { ChartDataTable } from './ChartDataTable';
import { CHART_FONT } from './FocusBarChart';
import { useChartColors } from './chartColors';
import { SectionHeading } from './FigureTile';
import { ChartArea } from './ChartArea';

/** Focus minutes per category, one horizontal bar each in the category's colour. */
export function CategoryBreakdownCard({ groups }: { groups: readonly CategoryGroup[] }) {
  const t = useTranslation();
  const colors = useChartColors();
  const title = t('reports.categoryBreakdown');
  return (
    <section className="dw-card flex flex-col gap-3 p-4">
      <SectionHeading title={title} />
      {groups.length === 0 ? (
        <p className="text-espresso-soft">{t('reports.noSessionsInPeriod')}</p>
      ) : (
        <>
          <div aria-hidden="true" className="overflow-y-auto" style={{ height: 260 }}>
            <div style={{ height: Math.max(groups.length * 36, 36) }}>
              <ChartArea>
                {({ width, height, interactive }) => (
                  <BarChart width={width} height={height} data={groups} layout="vertical">
                    <XAxis type="number" hide />
                    <YAxis type="category" dataKey="name" width={110} tick={{ ...CHART_FONT, fill: colors.ink }} stroke={colors.line} />
                    {interactive ? (
                      <Tooltip
                        cursor={{ fill: colors.cursorFill }}
                        content={({ active, payload }) => {
                          const group = active ? (payload?.[0]?.payload as CategoryGroup | undefined) : undefined;
                          return group ? (
                            <div className="dw-popover px-3 py-2" style={CHART_FONT}>{`${group.name} ${formatMinutesLabel(group.minutes)}`}</div>
                          ) : null;
                        }}
                      />
                    ) : null}
                    <Bar dataKey="minutes" isAnimationActive={false}>
                      {groups.map((group) => (
                        <Cell key={group.name} fill={group.rawName ? categoryDisplayColor(group.rawName, group.color) : group.color} />
                      ))}
                    </Bar>
                  </BarChart>
                )}
              </ChartArea>
            </div>
          </div>
          <ChartDataTable caption={title} rows={groups.map((group) => ({ label: group.name, value: formatMinutesLabel(group.minutes) }))} />
        </>
      )}
    </section>
  );
}

/** Automated timer, study cycles and manual entries as one stacked bar with a legend. */
export function FocusTypeCard({ split }: { split: FocusTypeSplit }) {
  const t = useTranslation();
  const colors = useChartColors();
  const parts = [
    { key: 'automated', label: t('reports.focusType.automated'), color: colors.accent, ...split.automated },
    { key: 'cycle', label: t('reports.focusType.cycle'), color: colors.accentSecondary, ...split.cycle },
    { key: 'manual', label: t('reports.focusType.manual'), color: colors.inkFaint, ...split.manual },
  ];
  return (
    <section className="dw-card @container flex flex-col gap-3 p-4">
      <SectionHeading title={t('reports.focusTypeDistribution')} />
      <div className="flex h-4 w-full overflow-hidden" aria-hidden="true">
        {parts
          .filter((part) => part.share > 0)
          .map((part) => (
            <div key={part.key} title={`${part.label}: ${Math.round(part.share * 100)}%`} style={{ width: `${part.share * 100}%`, background: part.color }} />
          ))}
      </div>
      {/* Three columns only where the card itself is wide enough for them (it stands half-width beside the
          category chart on wide windows); a part that still does not fit wraps instead of running over
          its neighbour. */}
      <ul className="grid grid-cols-1 gap-2 text-sm @xl:grid-cols-3">
        {parts.map((part) => (
          <li key={part.key} className="flex flex-wrap content-start items-center gap-x-2 gap-y-0.5">
            <span aria-hidden="true" className="inline-block h-3 w-3" style={{ background: part.color }} />
            <span>{part.label}</span>
            <span className="font-mono">{formatMinutesLabel(part.minutes)}</span>
            <span className="font-mono text-espresso-soft">{`${Math.round(part.share * 100)}%`}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}
