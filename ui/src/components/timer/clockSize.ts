/** The clock inside the ring shrinks in three steps: under an hour, 1 to 9 hours, 10 hours and more. */
export function clockSizeStep(seconds: number): 'small' | 'medium' | 'large' {
  if (seconds >= 36_000) return 'small';
  if (seconds >= 3_600) return 'medium';
  return 'large';
}
