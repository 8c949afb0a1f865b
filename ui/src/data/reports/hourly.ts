import type { ReportLabels } from './labels';
import { listTimes, type SessionTimes } from './sessionTime';

export interface HourBucket {
  hour: number;
  label: string;
  minutes: number;
}


/** Minutes per local hour of day: each (already clipped) session is cut at the hour boundaries. */
export function hourlyDistribution(rows: readonly SessionTimes[], labels: Pick<ReportLabels, 'hour'>): HourBucket[] {
  const minutes = new Array<number>(24).fill(0);
  const times = listTimes(rows);
  for (let index = 0; index < rows.length; index += 1) {
    const start = times.start[index];
    const end = times.end[index];
    if (start === null || end === null || start === undefined || end === undefined) continue;
    for (let cursor = start; cursor < end; ) {
      // Local hours start at minute 0 in every zone and across clock changes, so the next boundary is
      // the rest of this local hour away.
      const date = new Date(cursor);
      const nextHour = cursor + 3_600_000 - date.getMinutes() * 60_000 - date.getSeconds() * 1000 - date.getMilliseconds();
      const pieceEnd = Math.min(nextHour, end);
      minutes[date.getHours()]! += (pieceEnd - cursor) / 60_000;
      cursor = pieceEnd;
    }
  }
  return minutes.map((value, hour) => ({ hour, label: labels.hour(hour), minutes: value }));
}

/** The first hour with the most minutes, when they are above 0. */
export function peakHour(hours: readonly HourBucket[]): HourBucket | null {
  let best: HourBucket | null = null;
  for (const hour of hours) if (hour.minutes > 0 && (!best || hour.minutes > best.minutes)) best = hour;
  return best;
}

export interface HourWindow {
  startHour: number;
  minutes: number;
  label: string;
}

/** The two-hour window with the most minutes, earliest among equals; null when all are empty. */
export function bestFocusWindow(hours: readonly HourBucket[], labels: Pick<ReportLabels, 'hour'>): HourWindow | null {
  let best: { startHour: number; minutes: number } | null = null;
  for (let hour = 0; hour <= 22; hour += 1) {
    const sum = (hours[hour]?.minutes ?? 0) + (hours[hour + 1]?.minutes ?? 0);
    if (!best || sum > best.minutes) best = { startHour: hour, minutes: sum };
  }
  if (!best || best.minutes <= 0) return null;
  const endHour = best.startHour === 22 ? 23 : best.startHour + 2;
  return { ...best, label: `${labels.hour(best.startHour)}–${labels.hour(endHour)}` };
}

export interface ConsistentWindow {
  startHour: number;
  days: number;
  minutes: number;
  label: string;
}

/**
 * The two-hour window in which sessions start on the most distinct days (then the most minutes, then
 * the most minutes in its first hour); none with fewer than two days.
 */
export function mostConsistentWindow(
  rows: readonly SessionTimes[],
  labels: Pick<ReportLabels, 'hour'>,
): ConsistentWindow | null {
  const days = Array.from({ length: 24 }, () => new Set<string>());
  const minutes = new Array<number>(24).fill(0);
  const allDays = new Set<string>();
  const times = listTimes(rows);
  for (let index = 0; index < rows.length; index += 1) {
    const start = times.start[index];
    const key = times.day[index];
    if (start === null || start === undefined || !key) continue;
    const hour = new Date(start).getHours();
    days[hour]!.add(key);
    minutes[hour]! += times.minutes[index]!;
    allDays.add(key);
  }
  if (allDays.size < 2) return null;
  let best: Omit<ConsistentWindow, 'label'> & { firstHourMinutes: number } | null = null;
  for (let hour = 0; hour <= 22; hour += 1) {
    const pairDays = new Set([...days[hour]!, ...days[hour + 1]!]).size;
    if (pairDays === 0) continue;
    const candidate = {
      startHour: hour,
      days: pairDays,
      minutes: minutes[hour]! + minutes[hour + 1]!,
      firstHourMinutes: minutes[hour]!,
    };
    const better =
      !best ||
      candidate.days > best.days ||
      (candidate.days === best.days &&
        (candidate.minutes > best.minutes ||
          (candidate.minutes === best.minutes && candidate.firstHourMinutes > best.firstHourMinutes)));
    if (better) best = candidate;
  }
  if (!best || best.days < 2) return null;
  return {
    startHour: best.startHour,
    days: best.days,
    minutes: best.minutes,
    label: `${labels.hour(best.startHour)}–${labels.hour(best.startHour + 2)}`,
  };
}
