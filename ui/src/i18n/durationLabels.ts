/** Minutes as "45m", "2h" or "1h 30m" (rounded to whole minutes). */
export function formatMinutesLabel(minutes: number): string {
  const whole = Math.max(0, Math.round(minutes));
  const hours = Math.floor(whole / 60);
  const rest = whole % 60;
  if (hours === 0) return `${rest}m`;
  return rest === 0 ? `${hours}h` : `${hours}h ${rest}m`;
}

/** Minutes as hours with one decimal: "1.5h". */
export function formatHoursLabel(minutes: number): string {
  return `${(minutes / 60).toFixed(1)}h`;
}
