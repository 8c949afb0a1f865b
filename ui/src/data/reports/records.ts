import { civilFromDays, dayOfKey, isoWeekOfDay } from './civilDays';
import type { DailyTotals } from './dailyTotals';

export interface FocusRecords {
  /** Day key of the most focused day. */
  day: string | null;
  week: { year: number; week: number } | null;
  /** Month 0–11 of the given year. */
  month: { year: number; month: number } | null;
}

interface Group<Value> {
  value: Value;
  minutes: number;
}

/** The largest group; the most recent one (largest sort key) among equal minutes. */
function largest<Value>(groups: Map<string, Group<Value>>): Value | null {
  let best: { key: string; group: Group<Value> } | null = null;
  for (const [key, group] of groups) {
    if (!best || group.minutes > best.group.minutes || (group.minutes === best.group.minutes && key > best.key)) {
      best = { key, group };
    }
  }
  return best ? best.group.value : null;
}

function addTo<Value>(groups: Map<string, Group<Value>>, key: string, value: Value, minutes: number) {
  const group = groups.get(key);
  if (group) group.minutes += minutes;
  else groups.set(key, { value, minutes });
}

const pad = (value: number, width: number) => String(value).padStart(width, '0');

/**
 * The most focused day, ISO week and month, each the most recent among equals. Weeks and months are
 * summed from the daily totals (minutes by start day), which group the sessions by their start.
 */
export function focusRecords(totals: DailyTotals): FocusRecords {
  const days = new Map<string, Group<string>>();
  const weeks = new Map<string, Group<{ year: number; week: number }>>();
  const months = new Map<string, Group<{ year: number; month: number }>>();
  for (const [key, minutes] of totals) {
    const day = dayOfKey(key);
    if (day === null) continue;
    addTo(days, key, key, minutes);
    const week = isoWeekOfDay(day);
    addTo(weeks, `${pad(week.year, 4)}-${pad(week.week, 2)}`, week, minutes);
    const { year, month } = civilFromDays(day);
    addTo(months, key.slice(0, 7), { year, month: month - 1 }, minutes);
  }
  return { day: largest(days), week: largest(weeks), month: largest(months) };
}
