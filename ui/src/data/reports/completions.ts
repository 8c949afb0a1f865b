import { dayKey, parseTimestamp, weekdayNumber } from './calendar';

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
  const todayKey = dayKey(today);
  const todayWeekday = weekdayNumber(today);
  const byWeekdayCount = new Array<number>(8).fill(0);
  const monthDays = new Date(today.getFullYear(), today.getMonth() + 1, 0).getDate();
  const perDay = new Array<number>(monthDays + 1).fill(0);
  const perMonth = new Map<number, number>();
  let doneToday = 0;
  for (const row of completions) {
    const time = parseTimestamp(row.completed_at);
    if (time === null) continue;
    const date = new Date(time);
    if (dayKey(date) === todayKey) doneToday += 1;
    byWeekdayCount[weekdayNumber(date)]! += 1;
    if (date.getFullYear() === today.getFullYear() && date.getMonth() === today.getMonth()) perDay[date.getDate()]! += 1;
    const monthIndex = date.getFullYear() * 12 + date.getMonth();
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
