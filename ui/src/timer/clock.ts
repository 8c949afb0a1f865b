// Clock arithmetic shared by the timer engine and the study-cycle player. Every value is derived from
// wall-clock instants (epoch milliseconds), never from counted ticks.

/** A timestamp is usable when it is a finite number above 0. */
export function isValidTimestamp(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

/** The instant `seconds` from `now`; negative lengths count as 0. */
export function deadlineFor(now: number, seconds: number): number {
  return now + Math.max(0, seconds) * 1000;
}

/** Whole seconds still to go until `deadline` (rounded up), or null without a valid deadline. */
export function secondsUntil(deadline: unknown, now: number): number | null {
  if (!isValidTimestamp(deadline)) return null;
  return Math.max(0, Math.ceil((deadline - now) / 1000));
}

/** Elapsed seconds of a countdown of `total` seconds that ends at `deadline`. */
export function countdownElapsed(total: number, deadline: unknown, now: number): number {
  const left = secondsUntil(deadline, now) ?? 0;
  return Math.max(0, Math.min(total, total - left));
}

/** Whole seconds from `start` to `now`, never negative. */
export function wholeSecondsSince(start: number, now: number): number {
  return Math.max(0, Math.floor((now - start) / 1000));
}

function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

/** MM:SS below one hour, H:MM:SS from one hour on; negative values show as 00:00. */
export function formatClock(totalSeconds: number): string {
  const whole = Math.max(0, Math.floor(Number.isFinite(totalSeconds) ? totalSeconds : 0));
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const seconds = whole % 60;
  if (hours > 0) return `${hours}:${twoDigits(minutes)}:${twoDigits(seconds)}`;
  return `${twoDigits(minutes)}:${twoDigits(seconds)}`;
}
