import { localDayKey, localMidnight } from '../../contexts/sessions/dayKey';
import { daysFromCivil, daysInMonth } from './civilDays';

// Local-calendar arithmetic. Days are stepped with the calendar (setDate), never by adding 24 hours,
// so that the 23- and 25-hour days of a daylight-saving change stay one day each.

export const MINUTE_MS = 60_000;
const DAY_KEY_ONLY = /^\d{4}-\d{2}-\d{2}$/;

export { localDayKey as dayKey, localMidnight };

/** An ISO-8601 text as an instant (ms); a text without an offset is local time, a bare day its midnight. */
export function parseTimestamp(value: unknown): number | null {
  if (typeof value !== 'string') return null;
  const instant = parseUtcInstant(value);
  if (instant !== null) return instant;
  if (value.trim() === '') return null;
  if (DAY_KEY_ONLY.test(value)) return localMidnight(value)?.getTime() ?? null;
  const time = Date.parse(value);
  return Number.isFinite(time) ? time : null;
}

const DASH = 45;
const COLON = 58;
const DOT = 46;
const LETTER_T = 84;
const LETTER_Z = 90;
const SPACE = 32;
const PLUS = 43;

/** Two decimal digits at index, or -1000 (which fails every range check) when they are not digits. */
function twoDigitsAt(text: string, index: number): number {
  const tens = text.charCodeAt(index) - 48;
  const ones = text.charCodeAt(index + 1) - 48;
  return tens >= 0 && tens <= 9 && ones >= 0 && ones <= 9 ? tens * 10 + ones : -1000;
}

// Rows come in time order, so most share the day of the row read before: its "YYYY-MM-DD" and day
// number are kept, and such a row's date is not read again.
let lastDayText = '';
let lastDayNumber = 0;

/** The day number of the text's leading "YYYY-MM-DD", or null when it is not a real day from year 1000. */
function leadingDay(text: string): number | null {
  if (lastDayText !== '' && text.startsWith(lastDayText)) return lastDayNumber;
  if (text.charCodeAt(4) !== DASH || text.charCodeAt(7) !== DASH) return null;
  const year = twoDigitsAt(text, 0) * 100 + twoDigitsAt(text, 2);
  const month = twoDigitsAt(text, 5);
  const day = twoDigitsAt(text, 8);
  if (!(year >= 1000 && month >= 1 && month <= 12 && day >= 1)) return null;
  if (day > 28 && day > daysInMonth(year, month)) return null;
  lastDayText = text.slice(0, 10);
  lastDayNumber = daysFromCivil(year, month, day);
  return lastDayNumber;
}

/**
 * The common shape of stored instants, read without the general date parser (the figures read two per
 * row, and `Date.parse` is most of their cost): "YYYY-MM-DD[T ]hh:mm:ss[.fraction]" with "Z", "±hh",
 * "±hhmm" or "±hh:mm". Anything else (and days past the month's end, hour 24 or years before 1000, where
 * each engine's general parser has its own rules) answers null and goes to `Date.parse`, which gives the
 * same instants.
 */
function parseUtcInstant(text: string): number | null {
  const length = text.length;
  if (length < 20 || text.charCodeAt(13) !== COLON || text.charCodeAt(16) !== COLON) return null;
  const separator = text.charCodeAt(10);
  if (separator !== LETTER_T && separator !== SPACE) return null;
  const hour = twoDigitsAt(text, 11);
  const minute = twoDigitsAt(text, 14);
  const second = twoDigitsAt(text, 17);
  if (!(hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59)) return null;
  let index = 19;
  let millis = 0;
  if (text.charCodeAt(index) === DOT) {
    index += 1;
    const first = index;
    for (let scale = 100; index < length; index += 1, scale /= 10) {
      const digit = text.charCodeAt(index) - 48;
      if (!(digit >= 0 && digit <= 9)) break;
      if (scale >= 1) millis += digit * scale;
    }
    if (index === first) return null;
  }
  let offsetMinutes: number;
  const sign = text.charCodeAt(index);
  if (sign === LETTER_Z && index + 1 === length) offsetMinutes = 0;
  else if (sign === PLUS || sign === DASH) {
    const rest = length - index - 1;
    const hours = twoDigitsAt(text, index + 1);
    const minutes =
      rest === 2 ? 0 : rest === 4 ? twoDigitsAt(text, index + 3) : rest === 5 && text.charCodeAt(index + 3) === COLON ? twoDigitsAt(text, index + 4) : -1000;
    if (!(hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59)) return null;
    offsetMinutes = (sign === PLUS ? 1 : -1) * (hours * 60 + minutes);
  } else return null;
  const day = leadingDay(text);
  if (day === null) return null;
  const seconds = day * 86_400 + hour * 3600 + minute * 60 + second;
  return seconds * 1000 + millis - offsetMinutes * MINUTE_MS;
}

export function startOfDay(instant: Date | number): Date {
  const date = new Date(instant);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

/** 23:59:59.999 of the instant's local day. */
export function endOfDay(instant: Date | number): Date {
  const date = new Date(instant);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate(), 23, 59, 59, 999);
}

/** Midnight of the local day `days` calendar days away. */
export function addDays(instant: Date | number, days: number): Date {
  const date = new Date(instant);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

/** Calendar days from a's day to b's day (negative when b is earlier). */
export function daysBetween(a: Date | number, b: Date | number): number {
  return Math.round((startOfDay(b).getTime() - startOfDay(a).getTime()) / 86_400_000);
}

/** Weekday number 1 (Monday) to 7 (Sunday). */
export function weekdayNumber(instant: Date | number): number {
  const day = new Date(instant).getDay();
  return day === 0 ? 7 : day;
}

export function startOfWeek(instant: Date | number): Date {
  return addDays(instant, 1 - weekdayNumber(instant));
}

export function startOfMonth(instant: Date | number): Date {
  const date = new Date(instant);
  return new Date(date.getFullYear(), date.getMonth(), 1);
}

export function endOfMonth(instant: Date | number): Date {
  const date = new Date(instant);
  return new Date(date.getFullYear(), date.getMonth() + 1, 0, 23, 59, 59, 999);
}

/** The same local time `months` calendar months away, the day kept within the target month. */
export function addMonths(instant: Date | number, months: number): Date {
  const date = new Date(instant);
  const target = new Date(date.getFullYear(), date.getMonth() + months, 1);
  const lastDay = new Date(target.getFullYear(), target.getMonth() + 1, 0).getDate();
  return new Date(
    target.getFullYear(),
    target.getMonth(),
    Math.min(date.getDate(), lastDay),
    date.getHours(),
    date.getMinutes(),
    date.getSeconds(),
    date.getMilliseconds(),
  );
}

/** ISO-8601 week-year and week number of the instant's local day. */
export function isoWeek(instant: Date | number): { year: number; week: number } {
  const thursday = addDays(instant, 4 - weekdayNumber(instant));
  const year = thursday.getFullYear();
  const week = Math.floor(daysBetween(new Date(year, 0, 1), thursday) / 7) + 1;
  return { year, week };
}

/** Every local day from start's day to end's day, both included. */
export function eachDay(start: Date | number, end: Date | number): Date[] {
  const days: Date[] = [];
  for (let day = startOfDay(start); day.getTime() <= end.valueOf(); day = addDays(day, 1)) days.push(day);
  return days;
}

/** "dd/MM" of a local day. */
export function dayMonthLabel(instant: Date | number): string {
  const date = new Date(instant);
  return `${String(date.getDate()).padStart(2, '0')}/${String(date.getMonth() + 1).padStart(2, '0')}`;
}
