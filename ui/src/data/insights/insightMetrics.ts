import { addDays, daysBetween, endOfDay, startOfDay } from '../reports/calendar';
import { DAY_MS, HOUR_MS, dayKeyOfDay, weekdayOfDay } from '../reports/civilDays';
import { localClock } from '../reports/localClock';
import { listTimes } from '../reports/sessionTime';
import { INSIGHT_PARAMETERS as P, type InsightWindow } from './insightConfig';

export interface InsightSession {
  started_at: unknown;
  duration_minutes: unknown;
}

export type WeekdayId = 'sun' | 'mon' | 'tue' | 'wed' | 'thu' | 'fri' | 'sat';
export type TimeWindowId = 'night' | 'morning' | 'afternoon' | 'evening';

const WEEKDAY_IDS: readonly WeekdayId[] = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'];
const TIME_WINDOWS: readonly { id: TimeWindowId; startHour: number }[] = [
  { id: 'night', startHour: 0 },
  { id: 'morning', startHour: 6 },
  { id: 'afternoon', startHour: 12 },
  { id: 'evening', startHour: 18 },
];
const MAX_PIECES = 1000;
const WINDOW_MS = 6 * HOUR_MS;

export interface InsightRange {
  start: Date;
  end: Date;
}

export interface BestWeekday {
  id: WeekdayId;
  minutes: number;
  sessions: number;
}

export interface BestTimeWindow {
  id: TimeWindowId;
  minutes: number;
  sessions: number;
  activeDays: number;
  share: number;
  leadMinutes: number;
  leadRatio: number;
}

export type TimeWindowStatus = 'dominant' | 'distributed' | 'insufficient';

export interface InsightMetrics {
  start: Date;
  end: Date;
  previousRange: InsightRange;
  totalDays: number;
  sessionCount: number;
  previousSessionCount: number;
  totalFocusTime: number;
  previousTotalFocusTime: number;
  focusGrowthPercentage: number | null;
  activeDays: number;
  previousActiveDays: number;
  activeDaysRatio: number;
  averageSessionLength: number;
  previousAverageSessionLength: number;
  longSessionRatio: number;
  shortSessionRatio: number;
  bestWeekday: BestWeekday | null;
  bestTimeWindow: BestTimeWindow | null;
  previousBestTimeWindow: BestTimeWindow | null;
  timeWindowStatus: TimeWindowStatus;
  currentStreak: number;
  bestStreak: number;
}

/** The window's days through today, and the same number of days just before them. */
export function insightRanges(window: InsightWindow, now: Date | number): { current: InsightRange; previous: InsightRange } {
  const start = addDays(now, -(window - 1));
  return {
    current: { start, end: endOfDay(now) },
    previous: { start: addDays(start, -window), end: endOfDay(addDays(start, -1)) },
  };
}

export interface Started {
  start: number;
  minutes: number;
  day: string;
  /** The local day number of the start (see `civilDays`). */
  dayNumber: number;
}

/** The sessions that start inside the range (both ends included), read from the list's kept times. */
export function sessionsInRange(sessions: readonly InsightSession[], range: InsightRange): Started[] {
  const from = range.start.getTime();
  const to = range.end.getTime();
  const times = listTimes(sessions);
  const found: Started[] = [];
  for (let index = 0; index < sessions.length; index += 1) {
    const start = times.start[index]!;
    // NaN (no readable start) fails the test.
    if (!(start >= from && start <= to)) continue;
    const dayNumber = times.day[index]!;
    found.push({ start, minutes: times.minutes[index]!, day: dayKeyOfDay(dayNumber), dayNumber });
  }
  return found;
}

function bestWeekday(sessions: readonly Started[]): BestWeekday | null {
  const groups = new Map<WeekdayId, { minutes: number; sessions: number; days: Set<number>; order: number }>();
  sessions.forEach((session, order) => {
    const id = WEEKDAY_IDS[weekdayOfDay(session.dayNumber)]!;
    const group = groups.get(id) ?? { minutes: 0, sessions: 0, days: new Set<number>(), order };
    group.minutes += session.minutes;
    group.sessions += 1;
    group.days.add(session.dayNumber);
    groups.set(id, group);
  });
  let best: (BestWeekday & { order: number }) | null = null;
  for (const [id, group] of groups) {
    if (group.sessions < 3 || group.days.size < 2) continue;
    const better =
      !best ||
      group.minutes > best.minutes ||
      (group.minutes === best.minutes &&
        (group.sessions > best.sessions || (group.sessions === best.sessions && group.order < best.order)));
    if (better) best = { id, minutes: group.minutes, sessions: group.sessions, order: group.order };
  }
  return best ? { id: best.id, minutes: best.minutes, sessions: best.sessions } : null;
}

function windowIndex(hour: number): number {
  return Math.floor(hour / 6);
}

export interface WindowTotals {
  minutes: number;
  sessions: number;
  days: Set<string>;
}

/** Minutes, sessions and active days per time of day; a session is cut at the windows' bounds. */
export function windowTotals(sessions: readonly Started[]): WindowTotals[] {
  const windows: WindowTotals[] = TIME_WINDOWS.map(() => ({ minutes: 0, sessions: 0, days: new Set<string>() }));
  // The day each window saw last: most pieces fall on a day their window already holds.
  const lastDay = TIME_WINDOWS.map(() => NaN);
  const clock = localClock();
  for (const session of sessions) {
    if (!(session.minutes > 0)) continue;
    const end = session.start + session.minutes * 60_000;
    let touched = 0;
    let cursor = session.start;
    for (let piece = 0; cursor < end && piece < MAX_PIECES; piece += 1) {
      const wall = clock.wall(Math.trunc(cursor));
      const day = Math.floor(wall / DAY_MS);
      const index = windowIndex(Math.floor((wall - day * DAY_MS) / HOUR_MS));
      const boundary = clock.instant(day * DAY_MS + (index + 1) * WINDOW_MS);
      const pieceEnd = Math.min(boundary > cursor ? boundary : cursor + 60_000, end);
      windows[index]!.minutes += (pieceEnd - cursor) / 60_000;
      if (lastDay[index] !== day) {
        lastDay[index] = day;
        windows[index]!.days.add(dayKeyOfDay(day));
      }
      touched |= 1 << index;
      cursor = pieceEnd;
    }
    for (let index = 0; index < TIME_WINDOWS.length; index += 1) if (touched & (1 << index)) windows[index]!.sessions += 1;
  }
  return windows;
}

function timeWindows(sessions: readonly Started[]): { best: BestTimeWindow | null; status: TimeWindowStatus } {
  const windows = windowTotals(sessions);
  const all = windows.reduce((sum, window) => sum + window.minutes, 0);
  let bestIndex = -1;
  windows.forEach((window, index) => {
    const eligible =
      window.sessions >= P.windowMinimumSessions &&
      window.days.size >= P.windowMinimumActiveDays &&
      window.minutes >= P.windowMinimumMinutes;
    if (!eligible) return;
    const best = windows[bestIndex];
    const better =
      !best ||
      window.minutes > best.minutes ||
      (window.minutes === best.minutes &&
        (window.days.size > best.days.size || (window.days.size === best.days.size && window.sessions > best.sessions)));
    if (better) bestIndex = index;
  });
  let best: BestTimeWindow | null = null;
  if (bestIndex >= 0) {
    const winner = windows[bestIndex]!;
    let runnerUp = 0;
    windows.forEach((window, index) => {
      if (index !== bestIndex && window.minutes > runnerUp) runnerUp = window.minutes;
    });
    const leadMinutes = winner.minutes - runnerUp;
    const leadRatio = runnerUp > 0 ? winner.minutes / runnerUp : Number.POSITIVE_INFINITY;
    if (leadMinutes >= P.windowMinimumLeadMinutes && leadRatio >= P.windowMinimumLeadRatio) {
      best = {
        id: TIME_WINDOWS[bestIndex]!.id,
        minutes: winner.minutes,
        sessions: winner.sessions,
        activeDays: winner.days.size,
        share: all > 0 ? winner.minutes / all : 0,
        leadMinutes,
        leadRatio,
      };
    }
  }
  return { best, status: best ? 'dominant' : all >= 60 ? 'distributed' : 'insufficient' };
}

function streaks(days: ReadonlySet<number>): { current: number; best: number } {
  const sorted = [...days].sort((a, b) => a - b);
  let best = 0;
  let run = 0;
  sorted.forEach((day, index) => {
    run = index > 0 && day - sorted[index - 1]! === 1 ? run + 1 : 1;
    best = Math.max(best, run);
  });
  return { current: run, best };
}

const sum = (list: readonly Started[]) => list.reduce((total, session) => total + session.minutes, 0);

/** The metrics of the current window and of the same number of days before it. */
export function insightMetrics(sessions: readonly InsightSession[], window: InsightWindow, now: Date | number): InsightMetrics {
  const { current, previous } = insightRanges(window, now);
  const here = sessionsInRange(sessions, current);
  const before = sessionsInRange(sessions, previous);
  const totalFocusTime = sum(here);
  const previousTotalFocusTime = sum(before);
  const days = new Set(here.map((session) => session.dayNumber));
  const previousDays = new Set(before.map((session) => session.dayNumber));
  const totalDays = Math.max(1, daysBetween(startOfDay(current.start), current.end) + 1);
  const windows = timeWindows(here);
  const { current: currentStreak, best: bestStreak } = streaks(days);
  return {
    start: current.start,
    end: current.end,
    previousRange: previous,
    totalDays,
    sessionCount: here.length,
    previousSessionCount: before.length,
    totalFocusTime,
    previousTotalFocusTime,
    focusGrowthPercentage:
      previousTotalFocusTime > 0 ? ((totalFocusTime - previousTotalFocusTime) / previousTotalFocusTime) * 100 : null,
    activeDays: days.size,
    previousActiveDays: previousDays.size,
    activeDaysRatio: days.size / totalDays,
    averageSessionLength: here.length > 0 ? totalFocusTime / here.length : 0,
    previousAverageSessionLength: before.length > 0 ? previousTotalFocusTime / before.length : 0,
    longSessionRatio: here.length > 0 ? here.filter((session) => session.minutes >= 45).length / here.length : 0,
    shortSessionRatio: here.length > 0 ? here.filter((session) => session.minutes <= 20).length / here.length : 0,
    bestWeekday: bestWeekday(here),
    bestTimeWindow: windows.best,
    previousBestTimeWindow: timeWindows(before).best,
    timeWindowStatus: windows.status,
    currentStreak,
    bestStreak,
  };
}
