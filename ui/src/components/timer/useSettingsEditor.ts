import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { TimerSettings } from '../../contexts/timer/timerTypes';
import {
  parseSettingsTexts,
  textsDiffer,
  textsFromSettings,
  type SettingName,
  type SettingsMessages,
  type SettingsTexts,
} from './settingsTexts';

export const SAVED_NOTICE_MS = 1_600;

export interface SettingsEditor {
  texts: SettingsTexts;
  /** The texts of the saved settings (what Escape and Discard put back). */
  savedTexts: SettingsTexts;
  /** Messages of the texts that break their field's rule (shown as soon as a text is invalid). */
  messages: SettingsMessages;
  valid: boolean;
  /** Some text differs from the saved settings. */
  dirty: boolean;
  savedNotice: boolean;
  setText: (name: SettingName, value: string) => void;
  discard: () => void;
  /** Validates every text (with any overrides) and merges them into the settings; null when refused. */
  save: (overrides?: Partial<SettingsTexts>) => TimerSettings | null;
}

/** The editable texts of the five timer settings, and the unsaved-changes bar's state. */
export function useSettingsEditor(
  settings: TimerSettings,
  setSettings: (update: (previous: TimerSettings) => TimerSettings) => void,
): SettingsEditor {
  const savedKey = JSON.stringify(textsFromSettings(settings));
  const saved = useMemo(() => JSON.parse(savedKey) as SettingsTexts, [savedKey]);
  const [texts, setTexts] = useState<SettingsTexts>(saved);
  const [savedNotice, setSavedNotice] = useState(false);
  const lastSaved = useRef(saved);
  const noticeTimer = useRef<number | undefined>(undefined);

  // While nothing is edited the texts follow the saved settings.
  useEffect(() => {
    const previous = lastSaved.current;
    lastSaved.current = saved;
    setTexts((current) => (textsDiffer(current, previous) ? current : saved));
  }, [saved]);

  useEffect(() => () => window.clearTimeout(noticeTimer.current), []);

  const parsed = useMemo(() => parseSettingsTexts(texts), [texts]);

  const setText = useCallback((name: SettingName, value: string) => {
    setSavedNotice(false);
    setTexts((current) => ({ ...current, [name]: value }));
  }, []);

  const discard = useCallback(() => setTexts(saved), [saved]);

  const save = useCallback(
    (overrides: Partial<SettingsTexts> = {}) => {
      const next = { ...texts, ...overrides };
      setTexts(next);
      const result = parseSettingsTexts(next);
      if (!result.settings) return null;
      const values = result.settings;
      if (textsDiffer(next, saved)) {
        setSettings((previous) => ({ ...previous, ...values }));
        setSavedNotice(true);
        window.clearTimeout(noticeTimer.current);
        noticeTimer.current = window.setTimeout(() => setSavedNotice(false), SAVED_NOTICE_MS);
      }
      return values;
    },
    [texts, saved, setSettings],
  );

  return {
    texts,
    savedTexts: saved,
    messages: parsed.messages ?? {},
    valid: parsed.settings !== null,
    dirty: textsDiffer(texts, saved),
    savedNotice,
    setText,
    discard,
    save,
  };
}
