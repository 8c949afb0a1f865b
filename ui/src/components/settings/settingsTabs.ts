/** Every tab the dialog knows, in the order they are listed. */
export type SettingsTabId = 'preferences' | 'goal' | 'data' | 'shortcuts' | 'desktop' | 'updates';

export interface TabEnvironment {
  desktop: boolean;
  /** The screen is narrower than 640 px. */
  narrow: boolean;
}

export interface SettingsTabRule {
  id: SettingsTabId;
  labelKey: string;
  shown: (env: TabEnvironment) => boolean;
}

export const SETTINGS_TAB_RULES: readonly SettingsTabRule[] = [
  { id: 'preferences', labelKey: 'settings.tabPreferences', shown: () => true },
  { id: 'goal', labelKey: 'settings.tabGoal', shown: () => true },
  { id: 'data', labelKey: 'settings.tabData', shown: () => true },
  { id: 'shortcuts', labelKey: 'settings.tabShortcuts', shown: (env) => !env.narrow },
  { id: 'desktop', labelKey: 'settings.tabDesktop', shown: (env) => env.desktop },
  { id: 'updates', labelKey: 'settings.tabUpdates', shown: (env) => env.desktop },
];

/** The section name that opens the dialog on the Daily Goal tab. */
export const GOALS_SECTION = 'goals';

export function initialTab(section: string | undefined): SettingsTabId {
  return section === GOALS_SECTION ? 'goal' : 'preferences';
}

/** The tab to show: the selected one while it is listed, else Preferences. */
export function visibleSelection(selected: SettingsTabId, listed: readonly SettingsTabId[]): SettingsTabId {
  return listed.includes(selected) ? selected : 'preferences';
}
