import { describe, expect, it } from 'vitest';
import { DEFAULT_DESKTOP_PREFERENCES, parseDesktopPreferences } from './desktopPreferences';

describe('reading the stored desktop preferences', () => {
  it.each([
    { stored: null, expected: {} },
    { stored: 'not json', expected: {} },
    { stored: '[true]', expected: {} },
    {
      stored: JSON.stringify({ miniTimerMode: 'sometimes', keepRunningInTray: 'yes', showTaskbarProgress: false }),
      expected: { showTaskbarProgress: false },
    },
    {
      stored: JSON.stringify({ miniTimerMode: 'off', globalShortcuts: { toggleTimer: 'Ctrl+Alt+P', openVeltumo: '' } }),
      expected: {
        miniTimerMode: 'off',
        globalShortcuts: { ...DEFAULT_DESKTOP_PREFERENCES.globalShortcuts, toggleTimer: 'Ctrl+Alt+P' },
      },
    },
  ])('$stored', ({ stored, expected }) => {
    expect(parseDesktopPreferences(stored)).toEqual({ ...DEFAULT_DESKTOP_PREFERENCES, ...expected });
  });
});
