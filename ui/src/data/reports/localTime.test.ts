// Day numbers and local wall-clock times against what `Date` says, in a zone with clock changes.
process.env.TZ = 'America/New_York';

import { describe, expect, it } from 'vitest';
import { civilFromDays, dayKeyOfDay, dayOfKey, daysFromCivil, isoWeekOfDay, weekdayOfDay } from './civilDays';
import { hourlyDistribution } from './hourly';
import { localClock } from './localClock';
import { TEST_LABELS, local, session } from './testing/reportFixtures';

const DAY_MS = 86_400_000;

describe('day numbers', () => {
  it.each(['1900-02-28', '1969-12-31', '1970-01-01', '2000-02-29', '2024-12-31', '2026-03-08', '2100-03-01'])('%s', (key) => {
    const utc = Date.UTC(Number(key.slice(0, 4)), Number(key.slice(5, 7)) - 1, Number(key.slice(8, 10)));
    const day = daysFromCivil(Number(key.slice(0, 4)), Number(key.slice(5, 7)), Number(key.slice(8, 10)));
    expect(day).toBe(utc / DAY_MS);
    expect(dayOfKey(key)).toBe(day);
    expect(dayKeyOfDay(day)).toBe(key);
    expect(civilFromDays(day)).toEqual({ year: Number(key.slice(0, 4)), month: Number(key.slice(5, 7)), day: Number(key.slice(8, 10)) });
    expect(weekdayOfDay(day)).toBe(new Date(utc).getUTCDay());
  });

  it.each(['2026-02-29', '2026-13-01', '2026-04-31', '2026-1-01', 'soon'])('%s names no day', (key) => {
    expect(dayOfKey(key)).toBeNull();
  });

  it.each([
    ['2020-12-31', 2020, 53],
    ['2021-01-03', 2020, 53],
    ['2021-01-04', 2021, 1],
    ['2026-12-28', 2026, 53],
    ['2027-01-01', 2026, 53],
    ['2026-06-17', 2026, 25],
  ])('%s is in ISO week %i-%i', (key, year, week) => {
    expect(isoWeekOfDay(dayOfKey(key)!)).toEqual({ year, week });
  });
});

describe('local clock', () => {
  it('reads every quarter hour around both clock changes as Date does', () => {
    const clock = localClock();
    for (const start of [local(2026, 3, 7, 12), local(2026, 10, 31, 12)]) {
      for (let instant = start.getTime(); instant < start.getTime() + 2 * DAY_MS; instant += 15 * 60_000) {
        const date = new Date(instant);
        const wall =
          daysFromCivil(date.getFullYear(), date.getMonth() + 1, date.getDate()) * DAY_MS +
          date.getHours() * 3_600_000 +
          date.getMinutes() * 60_000;
        expect(clock.wall(instant)).toBe(wall);
        if (date.getMinutes() === 0) {
          const hourStart = new Date(date.getFullYear(), date.getMonth(), date.getDate(), date.getHours()).getTime();
          expect(clock.instant(wall)).toBe(hourStart);
        }
      }
    }
  });

  it('cuts a session across the spring change at the local hours', () => {
    // 01:30 EST for two hours of real time ends at 04:30 EDT: 02:00–03:00 does not exist that day.
    const hours = hourlyDistribution([session(local(2026, 3, 8, 1, 30), 120)], TEST_LABELS);
    expect(hours.filter((hour) => hour.minutes > 0).map((hour) => [hour.hour, hour.minutes])).toEqual([
      [1, 30],
      [3, 60],
      [4, 30],
    ]);
  });

  it('counts the repeated hour of the autumn change twice', () => {
    const hours = hourlyDistribution([session(local(2026, 11, 1, 0, 30), 180)], TEST_LABELS);
    expect(hours.filter((hour) => hour.minutes > 0).map((hour) => [hour.hour, hour.minutes])).toEqual([
      [0, 30],
      [1, 120],
      [2, 30],
    ]);
  });
});
