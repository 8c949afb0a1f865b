import { cutToMinute } from '../../data/focusSessions';
import { weekStart } from '../../data/weeklyActivityRules';

export interface WeekBounds {
  /** Monday 00:00:00.000 local time. */
  start: Date;
  /** Sunday 23:59:59.999 local time. */
  end: Date;
}

export function weekBounds(now: Date): WeekBounds {
  const start = weekStart(now);
  const end = new Date(start);
  end.setDate(start.getDate() + 7);
  end.setMilliseconds(-1);
  return { start, end };
}

/** Weekday number of a local date: Monday 1 … Sunday 7. */
export function weekdayOf(date: Date): number {
  return ((date.getDay() + 6) % 7) + 1;
}

/**
 * Focused minutes per weekday (index 0 is Monday) of the sessions that start inside the week. The
 * bounds are taken to the whole minute as the session request sends them, so a session that starts on
 * Sunday at 23:59:30 falls outside.
 */
export function focusedMinutesByWeekday(
  sessions: ReadonlyArray<{ started_at: string; duration_minutes: number }>,
  bounds: WeekBounds,
): number[] {
  const from = Date.parse(cutToMinute(bounds.start) ?? '');
  const to = Date.parse(cutToMinute(bounds.end) ?? '');
  const minutes = [0, 0, 0, 0, 0, 0, 0];
  for (const session of sessions) {
    const start = new Date(session.started_at);
    const time = start.getTime();
    if (!Number.isFinite(time) || time < from || time > to) continue;
    minutes[weekdayOf(start) - 1]! += Number(session.duration_minutes) || 0;
  }
  return minutes;
}
