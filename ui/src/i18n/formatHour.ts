import { hourLocale, type TimeFormat } from './languages';

export interface FormatHourOptions {
  timeFormat?: TimeFormat;
  language?: string;
  compact?: boolean;
  /** Minutes, when the input is an hour number. */
  minutes?: number;
}

/** Whether the platform's default hour cycle for a locale is a 12-hour one; null when it cannot tell. */
export type HourCycleProbe = (locale: string) => boolean | null;

// Building a date formatter is costly and pages format hundreds of times at once: one answer per locale.
const platformAnswers = new Map<string, boolean | null>();

export const platformHourCycle: HourCycleProbe = (locale) => {
  let answer = platformAnswers.get(locale);
  if (answer === undefined) {
    answer = askPlatformHourCycle(locale);
    platformAnswers.set(locale, answer);
  }
  return answer;
};

function askPlatformHourCycle(locale: string): boolean | null {
  try {
    const options = new Intl.DateTimeFormat(locale, { hour: 'numeric' }).resolvedOptions();
    if (options.hourCycle) return options.hourCycle === 'h11' || options.hourCycle === 'h12';
    if (typeof options.hour12 === 'boolean') return options.hour12;
    return null;
  } catch {
    return null;
  }
}

export function usesTwelveHours(
  timeFormat: TimeFormat,
  language: string,
  probe: HourCycleProbe = platformHourCycle,
): boolean {
  if (timeFormat === '24h') return false;
  if (timeFormat === '12h') return true;
  const answer = probe(hourLocale(language));
  return answer ?? language === 'en';
}

const pad = (n: number) => String(n).padStart(2, '0');

/** Formats a date or an hour number as a clock time in the user's 12- or 24-hour display. */
export function formatHour(
  input: Date | number,
  options: FormatHourOptions = {},
  probe: HourCycleProbe = platformHourCycle,
): string {
  let hour: number;
  let minutes: number;
  if (input instanceof Date) {
    hour = input.getHours();
    minutes = input.getMinutes();
  } else {
    hour = ((Math.trunc(input) % 24) + 24) % 24;
    minutes = Math.trunc(options.minutes ?? 0);
  }
  const compact = options.compact ?? false;
  if (!usesTwelveHours(options.timeFormat ?? 'auto', options.language ?? 'en', probe)) {
    return compact ? `${pad(hour)}h` : `${pad(hour)}:${pad(minutes)}`;
  }
  const suffix = hour < 12 ? 'AM' : 'PM';
  const shown = hour % 12 === 0 ? 12 : hour % 12;
  return compact ? `${shown}${suffix.toLowerCase()}` : `${shown}:${pad(minutes)} ${suffix}`;
}
