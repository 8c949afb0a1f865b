export interface NavEntry {
  path: string;
  labelKey: string;
  /** Active only on the exact path. */
  exact?: boolean;
}

export const SIDEBAR_ENTRIES: readonly NavEntry[] = [
  { path: '/app', labelKey: 'nav.dashboard', exact: true },
  { path: '/timer', labelKey: 'nav.timer' },
  { path: '/cycles', labelKey: 'nav.studyCycles' },
  { path: '/weekly-tasks', labelKey: 'nav.weeklyTasks' },
  { path: '/daily-planner', labelKey: 'nav.dailyPlanner' },
  { path: '/reports', labelKey: 'nav.reports' },
];

export const BOTTOM_ENTRIES: readonly NavEntry[] = [
  { path: '/app', labelKey: 'navShort.home', exact: true },
  { path: '/timer', labelKey: 'navShort.timer' },
  { path: '/weekly-tasks', labelKey: 'navShort.routine' },
];

export const MORE_ENTRIES: readonly NavEntry[] = [
  { path: '/cycles', labelKey: 'nav.studyCycles' },
  { path: '/daily-planner', labelKey: 'nav.dailyPlanner' },
  { path: '/reports', labelKey: 'nav.reports' },
];

export function isMoreActive(path: string, sheetOpen: boolean): boolean {
  return sheetOpen || MORE_ENTRIES.some((entry) => path.startsWith(entry.path));
}
