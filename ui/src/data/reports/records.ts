import { isoWeek } from './calendar';
import type { DailyTotals } from './dailyTotals';
import { sessionMinutes, sessionStart, type SessionTimes } from './sessionTime';

export interface FocusRecords {
  /** Day key of the most focused day. */
  day: string | null;
  week: { year: number; week: number } | null;
  /** Month 0–11 of the given year. */
  month: { year: number; month: number } | null;
}

/** The largest entry; the most recent one (largest sort key) among equal minutes. */
function largest<Key>(entries: Iterable<[Key, number, string]>): Key | null {
  let best: { key: Key; minutes: number; order: string } | null = null;
  for (const [key, minutes, order] of entries) {
    if (!best || minutes > best.minutes || (minutes === best.minutes && order > best.order)) {
      best = { key, minutes, order };
    }
  }
  return best ? best.key : null;
}

const pad = (value: number, width: number) => String(value).padStart(width, '0');

/** The most focused day, ISO week and month of the rows, each the most recent among equals. */
export function focusRecords(rows: readonly SessionTimes[], totals: DailyTotals): FocusRecords {
  const weeks = new Map<string, { value: { year: number; week: number }; minutes: number }>();
  const months = new Map<string, { value: { year: number; month: number }; minutes: number }>();
  for (const row of rows) {
    const start = sessionStart(row);
    if (start === null) continue;
    const date = new Date(start);
    const minutes = sessionMinutes(row);
    const week = isoWeek(date);
    const weekKey = `${pad(week.year, 4)}-${pad(week.week, 2)}`;
    const weekEntry = weeks.get(weekKey) ?? { value: week, minutes: 0 };
    weekEntry.minutes += minutes;
    weeks.set(weekKey, weekEntry);
    const monthKey = `${pad(date.getFullYear(), 4)}-${pad(date.getMonth(), 2)}`;
    const monthEntry = months.get(monthKey) ?? { value: { year: date.getFullYear(), month: date.getMonth() }, minutes: 0 };
    monthEntry.minutes += minutes;
    months.set(monthKey, monthEntry);
  }
  return {
    day: largest([...totals].map(([key, minutes]) => [key, minutes, key] as [string, number, string])),
    week: largest([...weeks].map(([key, entry]) => [entry.value, entry.minutes, key] as [FocusRecords['week'] & object, number, string])),
    month: largest([...months].map(([key, entry]) => [entry.value, entry.minutes, key] as [FocusRecords['month'] & object, number, string])),
  };
}
