import { describe, expect, it } from 'vitest';
import { focusedMinutesByWeekday, weekBounds } from './weekBounds';

describe('focused minutes per weekday', () => {
  // Wednesday 2024-05-15; the week runs Monday 13 to Sunday 19.
  const bounds = weekBounds(new Date(2024, 4, 15, 10, 0));
  const at = (day: number, hours: number, minutes: number, seconds = 0) => new Date(2024, 4, day, hours, minutes, seconds).toISOString();

  it('sums the sessions by the weekday of their local start, inside the week only', () => {
    const sessions = [
      { started_at: at(13, 0, 0), duration_minutes: 25 },
      { started_at: at(13, 23, 50), duration_minutes: 30.5 },
      { started_at: at(15, 9, 0), duration_minutes: 90 },
      { started_at: at(19, 23, 59, 0), duration_minutes: 1 },
      { started_at: at(19, 23, 59, 30), duration_minutes: 50 },
      { started_at: at(12, 23, 59, 59), duration_minutes: 40 },
      { started_at: at(20, 0, 0), duration_minutes: 40 },
    ];
    expect(focusedMinutesByWeekday(sessions, bounds)).toEqual([55.5, 0, 90, 0, 0, 0, 1]);
  });
});
