import { RotateCcw } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import type { KeyboardShortcutsValue } from '../../contexts/shortcuts/keyboardShortcutsContext';
import { clashLabelKey } from '../../shortcuts/globalClashes';
import { keyCapsText } from '../../shortcuts/keyCaps';
import { recordedPress } from '../../shortcuts/recordedPress';
import type { ShortcutActionId } from '../../shortcuts/shortcutActions';
import { KeyCaps } from '../shortcuts/KeyCaps';
import { SettingsSection } from './SettingsSection';
import { useKeyRecorder } from './useKeyRecorder';

type EditorMessage = { key: 'settings.shortcutsProtectedKey' | 'settings.shortcutsInvalid' } | { conflictWith: string };

interface Props {
  shortcuts: KeyboardShortcutsValue;
  /** The action being recorded, or null. */
  recording: ShortcutActionId | null;
  onRecord: (id: ShortcutActionId | null) => void;
}

/** The in-app shortcut editor: one row per action, a key recorder, and its messages. */
export function InAppShortcutsSection({ shortcuts, recording, onRecord }: Props) {
  const t = useTranslation();
  const [message, setMessage] = useState<EditorMessage | null>(null);

  useKeyRecorder(recording !== null, (event) => {
    if (!recording) return;
    const outcome = recordedPress(event);
    switch (outcome.kind) {
      case 'cancel':
        onRecord(null);
        return;
      case 'wait':
        return;
      case 'protected':
        setMessage({ key: 'settings.shortcutsProtectedKey' });
        return;
      case 'reserved':
        setMessage({ key: 'settings.shortcutsInvalid' });
        return;
      case 'binding': {
        const clash = shortcuts.setShortcutKey(recording, outcome.binding);
        if (clash) {
          setMessage({ conflictWith: clashLabelKey(clash) ?? clash });
          return;
        }
        setMessage(null);
        onRecord(null);
      }
    }
  });

  const messageText = (shown: EditorMessage) =>
    'key' in shown ? t(shown.key) : `${t('settings.shortcutsConflict')} ${t(shown.conflictWith)}`;
  // A refused press keeps the recorder waiting; its message shows until the next press or action.
  const status = message
    ? messageText(message)
    : t(recording ? 'settings.shortcutsPressKey' : 'settings.shortcutsRecordHint');
  const spaceLabel = t('settings.keySpace');

  return (
    <SettingsSection title={t('settings.shortcutsTitle')}>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <p className="text-sm text-espresso-soft">{t('settings.shortcutsDescription')}</p>
        <button
          type="button"
          className="dw-button dw-button-secondary dw-button-sm"
          onClick={() => {
            shortcuts.resetAllShortcuts();
            onRecord(null);
            setMessage(null);
          }}
        >
          {t('settings.shortcutsResetDefaults')}
        </button>
      </div>
      <p role="status" aria-live="polite" className="text-xs text-espresso-soft">
        {status}
      </p>
      <ul className="flex flex-col gap-2">
        {shortcuts.shortcutRows.map((row) => {
          const label = t(row.labelKey);
          const isRecording = recording === row.id;
          const shown = isRecording ? t('settings.shortcutsPressKey') : keyCapsText(row.key, spaceLabel);
          return (
            <li key={row.id} className="flex items-center justify-between gap-3">
              <span className="text-sm text-espresso">{label}</span>
              <span className="flex shrink-0 items-center gap-1">
                <button
                  type="button"
                  aria-label={`${t('settings.shortcutsChange')}: ${label} — ${shown}`}
                  aria-pressed={isRecording}
                  className={`dw-control px-2 py-1 ${isRecording ? 'border-matcha bg-cream-deep' : 'hover:border-matcha'}`}
                  onClick={() => {
                    setMessage(null);
                    onRecord(isRecording ? null : row.id);
                  }}
                >
                  <KeyCaps binding={row.key} />
                </button>
                {row.isCustom && (
                  <button
                    type="button"
                    aria-label={`${t('settings.shortcutsResetOne')}: ${label}`}
                    className="dw-button dw-button-ghost dw-button-sm"
                    onClick={() => {
                      shortcuts.resetShortcut(row.id);
                      if (isRecording) onRecord(null);
                      setMessage(null);
                    }}
                  >
                    <RotateCcw size={14} aria-hidden="true" />
                  </button>
                )}
              </span>
            </li>
          );
        })}
      </ul>
      <p className="text-xs text-espresso-faint">{t('settings.shortcutsHint')}</p>
    </SettingsSection>
  );
}
