import { useMemo, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import type { HeatmapDay, HeatmapLevel } from '../../data/reports/heatmap';
import { useLabelLists } from '../../i18n/labelLists';
import { blendHex, useChartColors } from './chartColors';
import { SectionHeading } from './FigureTile';
import { useDrawn } from './drawTurns';
import { Placeholder } from './Placeholder';

const CELL = 12;
const GAP = 3;
const LEVEL_SHARES: Record<Exclude<HeatmapLevel, 0>, number> = { 1: 0.32, 2: 0.56, 3: 0.8, 4: 1 };
const BOX_OFFSET = 15;
const EDGE = 8;
// About the month labels and seven rows of cells, held while the grid waits for its turn.
const WAITING_GRID_HEIGHT = 7 * CELL + 6 * GAP + 18;

interface Hover {
  day: HeatmapDay;
  x: number;
  y: number;
}

/** The last year of daily focus, one cell per day, Sunday at the top of each column. */
export function FocusHeatmap({ columns }: { columns: readonly HeatmapDay[][] }) {
  const t = useTranslation();
  const labels = useLabelLists();
  const colors = useChartColors();
  const [hover, setHover] = useState<Hover | null>(null);
  const drawn = useDrawn();

  // One style per level, shared by the year's cells.
  const levelStyles = useMemo(
    () =>
      ([0, 1, 2, 3, 4] as const).map((level) =>
        level === 0
          ? { width: CELL, height: CELL, border: `1px solid ${colors.line}` }
          : { width: CELL, height: CELL, background: blendHex(colors.surface, colors.accent, LEVEL_SHARES[level]) },
      ),
    [colors.line, colors.surface, colors.accent],
  );
  const cellStyle = (level: HeatmapLevel) => levelStyles[level]!;
  // The pointer is followed from the grid, which finds the cell under it by its day key.
  const days = useMemo(() => new Map(columns.flat().map((day) => [day.key, day])), [columns]);
  const follow = (event: React.MouseEvent<HTMLElement>) => {
    const key = (event.target as HTMLElement).dataset.day;
    const day = key ? days.get(key) : undefined;
    setHover(day ? { day, x: event.clientX, y: event.clientY } : null);
  };
  const dateText = (date: Date) => `${labels.monthsShort[date.getMonth()]} ${date.getDate()}, ${date.getFullYear()}`;
  const focusText = (minutes: number) =>
    minutes > 0 ? `${Math.floor(minutes / 60)}h ${Math.round(minutes % 60)}m` : t('heatmap.noFocusLogged');

  let lastMonth = -1;
  const monthLabels = columns.map((column) => {
    const month = column[0]!.date.getMonth();
    if (month === lastMonth) return '';
    lastMonth = month;
    return labels.monthsShort[month]!;
  });

  const boxPosition = (point: Hover) => {
    const width = 180;
    const height = 48;
    let left = point.x + BOX_OFFSET;
    let top = point.y + BOX_OFFSET;
    if (left + width > window.innerWidth - EDGE) left = point.x - BOX_OFFSET - width;
    if (top + height > window.innerHeight - EDGE) top = point.y - BOX_OFFSET - height;
    return { left: Math.max(EDGE, left), top: Math.max(EDGE, top) };
  };

  return (
    <section className="dw-card flex flex-col gap-3 p-4">
      <SectionHeading title={t('reports.heatmap')} />
      {drawn ? (
        <div className="overflow-x-auto">
          <div style={{ minWidth: Math.max(columns.length * (CELL + GAP), 720) }}>
            <div className="flex" style={{ gap: GAP }} aria-hidden="true">
              {monthLabels.map((label, index) => (
                <span key={index} className="dw-label-meta overflow-visible whitespace-nowrap" style={{ width: CELL, fontSize: 10 }}>
                  {label}
                </span>
              ))}
            </div>
            <div
              className="flex"
              style={{ gap: GAP }}
              role="grid"
              aria-label={t('reports.heatmap')}
              onMouseMove={follow}
              onMouseLeave={() => setHover(null)}
            >
              {columns.map((column) => (
                <div key={column[0]!.key} className="flex flex-col" style={{ gap: GAP }} role="row">
                  {column.map((day) => (
                    <div
                      key={day.key}
                      role="gridcell"
                      aria-label={`${dateText(day.date)}: ${focusText(day.minutes)}`}
                      data-level={day.level}
                      data-day={day.key}
                      className={day.level === 0 ? 'bg-cream-deep' : undefined}
                      style={cellStyle(day.level)}
                    />
                  ))}
                </div>
              ))}
            </div>
          </div>
        </div>
      ) : (
        <Placeholder height={WAITING_GRID_HEIGHT} />
      )}
      <div className="flex items-center gap-2 text-xs" aria-hidden="true">
        <span>{t('heatmap.less')}</span>
        {([0, 1, 2, 3, 4] as const).map((level) => (
          <span key={level} className={level === 0 ? 'bg-cream-deep' : ''} style={cellStyle(level)} />
        ))}
        <span>{t('heatmap.more')}</span>
      </div>
      {hover ? (
        <div className="dw-popover pointer-events-none fixed z-50 px-3 py-2 text-xs" style={boxPosition(hover)}>
          <div>{dateText(hover.day.date)}</div>
          <div>{focusText(hover.day.minutes)}</div>
        </div>
      ) : null}
    </section>
  );
}
