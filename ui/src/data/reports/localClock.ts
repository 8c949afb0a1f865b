import { DAY_MS, civilFromDays, daysFromCivil } from './civilDays';

/**
 * Local wall-clock time as a number: milliseconds from 1970-01-01 00:00 on the local calendar, so that
 * ⌊wall / day⌋ is the local day number and the rest the time of day. Walls are read from `Date` once per
 * local day and then by adding that day's offset: inside a day of 24 hours whose offset does not change
 * it is constant; on a day of a clock change every instant is read from `Date` itself.
 */
export interface LocalClock {
  wall(instant: number): number;
  /** The instant the local clock shows at a wall time, as `new Date(y, m, d, h, …)` gives it. */
  instant(wall: number): number;
}

/** `new Date(y, m, d, …)` with years below 100 taken as written. */
function localDate(year: number, monthIndex: number, day: number, ms = 0): Date {
  if (year >= 100) return new Date(year, monthIndex, day, 0, 0, 0, ms);
  const date = new Date(2000, monthIndex, day, 0, 0, 0, ms);
  date.setFullYear(year, monthIndex, day);
  return date;
}

export function localClock(): LocalClock {
  // Inside [from, to) wall = instant + offset; an empty span at first.
  let from = 0;
  let to = 0;
  let offset = 0;

  function read(instant: number): number {
    const date = new Date(instant);
    const year = date.getFullYear();
    const month = date.getMonth();
    const day = date.getDate();
    const dayNumber = daysFromCivil(year, month + 1, day);
    const wall =
      dayNumber * DAY_MS + date.getHours() * 3_600_000 + date.getMinutes() * 60_000 + date.getSeconds() * 1000 + date.getMilliseconds();
    const dayStart = localDate(year, month, day).getTime();
    const nextStart = localDate(year, month, day + 1).getTime();
    if (nextStart - dayStart === DAY_MS && dayNumber * DAY_MS - dayStart === wall - instant) {
      from = dayStart;
      to = nextStart;
      offset = wall - instant;
    }
    return wall;
  }

  return {
    wall(instant) {
      return instant >= from && instant < to ? instant + offset : read(instant);
    },
    instant(wall) {
      // The span's end is the next day's midnight, exactly `to`.
      if (wall >= from + offset && wall <= to + offset) return wall - offset;
      const dayNumber = Math.floor(wall / DAY_MS);
      const { year, month, day } = civilFromDays(dayNumber);
      const found = localDate(year, month - 1, day, wall - dayNumber * DAY_MS).getTime();
      read(found);
      return found;
    },
  };
}
