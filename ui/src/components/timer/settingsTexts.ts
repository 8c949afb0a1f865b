import type { TimerSettings } from '../../contexts/timer/timerTypes';
import { checkWholeNumber, type NumericBounds, type NumericProblem } from '../numeric/wholeNumber';

export type SettingName = keyof TimerSettings;
export type SettingsTexts = Record<SettingName, string>;

export const SETTING_NAMES: readonly SettingName[] = [
  'workMinutes',
  'stopwatchMinutes',
  'shortBreakMinutes',
  'longBreakMinutes',
  'longBreakInterval',
];

export const DURATION_PRESETS: readonly number[] = [25, 50, 90];

export type Bounds = NumericBounds;

export const SETTING_BOUNDS: Record<SettingName, Bounds> = {
  workMinutes: { min: 1, max: 600 },
  stopwatchMinutes: { min: 1, max: 600 },
  shortBreakMinutes: { min: 1 },
  longBreakMinutes: { min: 1 },
  longBreakInterval: { min: 1 },
};

/** A refused value: the message key and its placeholders. */
export type FieldMessage = NumericProblem;

/** The whole-number rule shared by every numeric text field of the application. */
export function validateWholeNumber(text: string, bounds: Bounds): FieldMessage | null {
  return checkWholeNumber(text, bounds).problem;
}

export function textsFromSettings(settings: TimerSettings): SettingsTexts {
  return {
    workMinutes: String(settings.workMinutes),
    stopwatchMinutes: String(settings.stopwatchMinutes),
    shortBreakMinutes: String(settings.shortBreakMinutes),
    longBreakMinutes: String(settings.longBreakMinutes),
    longBreakInterval: String(settings.longBreakInterval),
  };
}

export function textsDiffer(a: SettingsTexts, b: SettingsTexts): boolean {
  return SETTING_NAMES.some((name) => a[name] !== b[name]);
}

export type SettingsMessages = Partial<Record<SettingName, FieldMessage>>;

/** Checks all five texts; the settings when every one is valid, else the messages of the failures. */
export function parseSettingsTexts(
  texts: SettingsTexts,
): { settings: TimerSettings; messages: null } | { settings: null; messages: SettingsMessages } {
  const messages: SettingsMessages = {};
  for (const name of SETTING_NAMES) {
    const message = validateWholeNumber(texts[name], SETTING_BOUNDS[name]);
    if (message) messages[name] = message;
  }
  if (Object.keys(messages).length > 0) return { settings: null, messages };
  return {
    settings: {
      workMinutes: Number(texts.workMinutes.trim()),
      stopwatchMinutes: Number(texts.stopwatchMinutes.trim()),
      shortBreakMinutes: Number(texts.shortBreakMinutes.trim()),
      longBreakMinutes: Number(texts.longBreakMinutes.trim()),
      longBreakInterval: Number(texts.longBreakInterval.trim()),
    },
    messages: null,
  };
}

/** The whole number a valid duration text holds, else null. */
export function durationValue(text: string, name: SettingName): number | null {
  return validateWholeNumber(text, SETTING_BOUNDS[name]) ? null : Number(text.trim());
}
