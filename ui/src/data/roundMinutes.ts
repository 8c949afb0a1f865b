/** Minutes kept to two decimals: 24.5833… becomes 24.58, one second (0.0166…) becomes 0.02. */
export function roundMinutes(minutes: number): number {
  return Math.round(minutes * 100 * (1 + Number.EPSILON)) / 100;
}
