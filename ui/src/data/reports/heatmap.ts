import { addDays, dayKey, daysBetween, startOfDay } from './calendar';
import type { DailyTotals } from './dailyTotals';

export type HeatmapLevel = 0 | 1 | 2 | 3 | 4;

export function heatmapLevel(minutes: number): HeatmapLevel {
  if (!(minutes > 0)) return 0;
  if (minutes < 30) return 1;
  if (minutes < 90) return 2;
  if (minutes < 180) return 3;
  return 4;
}

export interface HeatmapDay {
  date: Date;
  key: string;
  minutes: number;
  level: HeatmapLevel;
}

/**
 * The last year in columns of seven days, Sunday at the top: from the Sunday on or before
 * (today − 364 days) through today; the last column is cut after today.
 */
export function heatmapColumns(totals: DailyTotals, now: Date | number): HeatmapDay[][] {
  const today = startOfDay(now);
  const earliest = addDays(today, -364);
  const first = addDays(earliest, -earliest.getDay());
  const columns: HeatmapDay[][] = [];
  const count = daysBetween(first, today) + 1;
  for (let index = 0; index < count; index += 1) {
    const date = addDays(first, index);
    const key = dayKey(date);
    const minutes = totals.get(key) ?? 0;
    if (index % 7 === 0) columns.push([]);
    columns[columns.length - 1]!.push({ date, key, minutes, level: heatmapLevel(minutes) });
  }
  return columns;
}
