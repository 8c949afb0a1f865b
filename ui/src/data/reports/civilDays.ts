// Day numbers on the proleptic Gregorian calendar (the one `Date` uses): day 0 is 1970-01-01. Counting
// days with integers lets the figures group and compare days without building `Date` objects.

export const DAY_MS = 86_400_000;
export const HOUR_MS = 3_600_000;

/** The day number of a calendar date (month 1–12); days past the month's end roll over. */
export function daysFromCivil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

export interface CivilDate {
  year: number;
  /** 1–12. */
  month: number;
  day: number;
}

/** The calendar date of a day number. */
export function civilFromDays(days: number): CivilDate {
  const z = days + 719_468;
  const era = Math.floor(z / 146_097);
  const dayOfEra = z - era * 146_097;
  const yearOfEra = Math.floor((dayOfEra - Math.floor(dayOfEra / 1460) + Math.floor(dayOfEra / 36_524) - Math.floor(dayOfEra / 146_096)) / 365);
  const dayOfYear = dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const shifted = Math.floor((5 * dayOfYear + 2) / 153);
  const month = shifted < 10 ? shifted + 3 : shifted - 9;
  return { year: yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day: dayOfYear - Math.floor((153 * shifted + 2) / 5) + 1 };
}

export function daysInMonth(year: number, month: number): number {
  return daysFromCivil(month === 12 ? year + 1 : year, month === 12 ? 1 : month + 1, 1) - daysFromCivil(year, month, 1);
}

/** 0 (Sunday) to 6 (Saturday), as `Date.getDay`. */
export function weekdayOfDay(days: number): number {
  return (((days + 4) % 7) + 7) % 7;
}

const keys = new Map<number, string>();
const pad = (value: number) => String(value).padStart(2, '0');

/** "YYYY-MM-DD" of a day number; the few hundred days a report touches are written once each. */
export function dayKeyOfDay(days: number): string {
  let key = keys.get(days);
  if (key === undefined) {
    const { year, month, day } = civilFromDays(days);
    key = `${String(year).padStart(4, '0')}-${pad(month)}-${pad(day)}`;
    if (keys.size > 20_000) keys.clear();
    keys.set(days, key);
  }
  return key;
}

const DAY_KEY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The day number of a "YYYY-MM-DD" key, or null when it names no real day. */
export function dayOfKey(key: string): number | null {
  const match = DAY_KEY.exec(key);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return daysFromCivil(year, month, day);
}

/** ISO-8601 week-year and week number of a day number. */
export function isoWeekOfDay(days: number): { year: number; week: number } {
  const thursday = days + 4 - (weekdayOfDay(days) || 7);
  const year = civilFromDays(thursday).year;
  return { year, week: Math.floor((thursday - daysFromCivil(year, 1, 1)) / 7) + 1 };
}
