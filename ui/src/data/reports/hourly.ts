import type { ReportLabels } from './labels';
import { DAY_MS, HOUR_MS } from './civilDays';
import { localClock } from './localClock';
import { intervalEndAt, listTimes, type SessionTimes } from './sessionTime';

const positiveModulo = (value: number, modulus: number) => ((value % modulus) + modulus) % modulus;

export interface HourBucket {
  hour: number;
  label: string;
  minutes: number;
}

/** Minutes per local hour of day: each (already clipped) session is cut at the hour boundaries. */
export function hourlyDistribution(rows: readonly SessionTimes[], labels: Pick<ReportLabels, 'hour'>): HourBucket[] {
  const minutes = new Array<number>(24).fill(0);
  const times = listTimes(rows);
  const clock = localClock();
  for (let index = 0; index < rows.length; index += 1) {
    const start = times.start[index]!;
    const end = intervalEndAt(rows, times, index);
    if (Number.isNaN(start) || Number.isNaN(end)) continue;
    for (let cursor = start; cursor < end; ) {
      // Local hours start at minute 0 in every zone and across clock changes, so the next boundary is
      // the rest of this local hour away (counted from the whole millisecond, as a `Date` would).
      const wall = clock.wall(Math.trunc(cursor));
      const intoHour = positiveModulo(wall, HOUR_MS);
      const pieceEnd = Math.min(cursor + HOUR_MS - intoHour, end);
      minutes[positiveModulo(Math.floor(wall / HOUR_MS), 24)]! += (pieceEnd - cursor) / 60_000;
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
  const days = Array.from({ length: 24 }, () => new Set<number>());
  const minutes = new Array<number>(24).fill(0);
  const allDays = new Set<number>();
  const times = listTimes(rows);
  for (let index = 0; index < rows.length; index += 1) {
    const wall = times.startWall[index]!;
    if (Number.isNaN(wall)) continue;
    const day = times.day[index]!;
    const hour = Math.floor((wall - day * DAY_MS) / HOUR_MS);
    days[hour]!.add(day);
    minutes[hour]! += times.minutes[index]!;
    allDays.add(day);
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
