// Local storage keys of earlier versions that were not scoped to a user; their successors carry the
// user id, so the old ones are dropped whenever a user's services start.
export const LEGACY_KEYS: readonly string[] = [
  'focus-tracker:pomodoro-settings',
  'focus_last_category',
  'focus-tracker:auto-start-break',
  'focus-tracker:auto-start-pomodoro',
  'focus-tracker:desktop-notifications',
  'deepwork_timer_state',
  'deepwork_cycle_state',
  'deepwork_cycle_auto_advance_v1',
];

export function removeLegacyKeys(): void {
  for (const key of LEGACY_KEYS) {
    try {
      window.localStorage.removeItem(key);
    } catch {
      // Ignored: nothing depends on the removal.
    }
  }
}
