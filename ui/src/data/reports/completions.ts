import { parseTimestamp, weekdayNumber } from './calendar';
import { DAY_MS, civilFromDays, weekdayOfDay } from './civilDays';
import { localClock } from './localClock';

export interface CompletionLike {
  completed_at: unknown;
}

export interface PlannedActivityLike {
  /** 1 (Monday) to 7 (Sunday). */
  day_of_week: number;
}

export interface CompletionFigures {
  today: { scheduled: number; done: number; pct: number };
  totalCompleted: number;
  /** Weekday number 1–7 with the most completions (Monday first among equals), or null. */
  mostProductiveWeekday: number | null;
  /** Monday first. */
  byWeekday: { weekday: number; completed: number; total: number }[];
  thisMonth: { day: number; count: number; running: number }[];
  /** The twelve months ending with this one, oldest first. */
  lastTwelveMonths: { year: number; month: number; count: number }[];
}

/** Completed activities and tasks against what is planned. */
export function completionFigures(
  completions: readonly CompletionLike[],
  weeklyActivities: readonly PlannedActivityLike[],
  dailyTaskCount: number,
  now: Date | number,
): CompletionFigures {
  const today = new Date(now);
  const todayWeekday = weekdayNumber(today);
  const byWeekdayCount = new Array<number>(8).fill(0);
  const monthDays = new Date(today.getFullYear(), today.getMonth() + 1, 0).getDate();
  const perDay = new Array<number>(monthDays + 1).fill(0);
  const perMonth = new Map<number, number>();
  let doneToday = 0;
  // Rows are read as local day numbers; a day's weekday and month are worked out once per run of rows
  // on the same day.
  const clock = localClock();
  const todayNumber = Math.floor(clock.wall(today.getTime()) / DAY_MS);
  let lastDay = NaN;
  let weekday = 0;
  let monthIndex = 0;
  let inThisMonth = false;
  let date = 0;
  for (const row of completions) {
    const time = parseTimestamp(row.completed_at);
    if (time === null) continue;
    const day = Math.floor(clock.wall(time) / DAY_MS);
    if (day !== lastDay) {
      lastDay = day;
      const civil = civilFromDays(day);
      weekday = weekdayOfDay(day) || 7;
      monthIndex = civil.year * 12 + civil.month - 1;
      inThisMonth = civil.year === today.getFullYear() && civil.month - 1 === today.getMonth();
      date = civil.day;
    }
    if (day === todayNumber) doneToday += 1;
    byWeekdayCount[weekday]! += 1;
    if (inThisMonth) perDay[date]! += 1;
    perMonth.set(monthIndex, (perMonth.get(monthIndex) ?? 0) + 1);
  }

  const planned = new Array<number>(8).fill(0);
  for (const activity of weeklyActivities) {
    if (activity.day_of_week >= 1 && activity.day_of_week <= 7) planned[activity.day_of_week]! += 1;
  }
  const scheduled = planned[todayWeekday]! + dailyTaskCount;
  const pct = scheduled > 0 ? Math.min(100, Math.round((doneToday / scheduled) * 100)) : doneToday > 0 ? 100 : 0;

  let mostProductiveWeekday: number | null = null;
  for (let weekday = 1; weekday <= 7; weekday += 1) {
    const count = byWeekdayCount[weekday]!;
    if (count > 0 && (mostProductiveWeekday === null || count > byWeekdayCount[mostProductiveWeekday]!)) {
      mostProductiveWeekday = weekday;
    }
  }

  let running = 0;
  const thisMonth = perDay.slice(1).map((count, index) => {
    running += count;
    return { day: index + 1, count, running };
  });
  const currentMonth = today.getFullYear() * 12 + today.getMonth();
  const lastTwelveMonths = Array.from({ length: 12 }, (_, index) => {
    const monthIndex = currentMonth - 11 + index;
    return { year: Math.floor(monthIndex / 12), month: monthIndex % 12, count: perMonth.get(monthIndex) ?? 0 };
  });

  return {
    today: { scheduled, done: doneToday, pct },
    totalCompleted: completions.length,
    mostProductiveWeekday,
    byWeekday: Array.from({ length: 7 }, (_, index) => {
      const weekday = index + 1;
      return {
        weekday,
        completed: byWeekdayCount[weekday]!,
        total: planned[weekday]! + (weekday === todayWeekday ? dailyTaskCount : 0),
      };
    }),
    thisMonth,
    lastTwelveMonths,
  };
}
