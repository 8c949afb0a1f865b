import { describe, expect, it } from 'vitest';
import { SETTINGS_TAB_RULES, initialTab, visibleSelection, type TabEnvironment } from './settingsTabs';

const listed = (env: TabEnvironment) => SETTINGS_TAB_RULES.filter((rule) => rule.shown(env)).map((rule) => rule.id);

describe('settings tab list', () => {
  it.each([
    { env: { desktop: false, narrow: false }, tabs: ['preferences', 'goal', 'data', 'shortcuts'] },
    { env: { desktop: false, narrow: true }, tabs: ['preferences', 'goal', 'data'] },
    { env: { desktop: true, narrow: false }, tabs: ['preferences', 'goal', 'data', 'shortcuts', 'desktop', 'updates'] },
    { env: { desktop: true, narrow: true }, tabs: ['preferences', 'goal', 'data', 'desktop', 'updates'] },
  ])('desktop $env.desktop, narrow $env.narrow', ({ env, tabs }) => {
    expect(listed(env)).toEqual(tabs);
  });

  it('hands a tab that is no longer listed back to Preferences', () => {
    const narrow = listed({ desktop: false, narrow: true });
    expect(visibleSelection('shortcuts', narrow)).toBe('preferences');
    expect(visibleSelection('goal', narrow)).toBe('goal');
  });

  it('opens on Daily Goal for the "goals" section only', () => {
    expect([initialTab('goals'), initialTab(undefined), initialTab('Goals')]).toEqual([
      'goal',
      'preferences',
      'preferences',
    ]);
  });
});
