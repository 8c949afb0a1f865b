import { useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import type { DesktopOperationResult, DesktopRuntimeValue, GlobalShortcutMember } from '../../contexts/desktop/desktopRuntimeContext';
import { captureAccelerator } from '../../desktop/accelerators';
import { isModifierKey } from '../../shortcuts/bindingText';
import { GLOBAL_SHORTCUT_ACTIONS } from '../../shortcuts/globalClashes';
import { keyCapsText } from '../../shortcuts/keyCaps';
import { KeyCaps } from '../shortcuts/KeyCaps';
import { SettingsSection } from './SettingsSection';
import { useKeyRecorder } from './useKeyRecorder';

type SectionMessage = { kind: 'invalid' } | { kind: 'conflict' } | { kind: 'failed'; error: string };

/** How a failed change is shown: a clash as such, anything else as the host's refusal with its text. */
function failure(error: string): SectionMessage {
  return error.includes('conflict') ? { kind: 'conflict' } : { kind: 'failed', error };
}

interface Props {
  desktop: DesktopRuntimeValue;
  /** The resolved in-app bindings, which a global shortcut must not take. */
  inAppBindings: readonly string[];
  recording: GlobalShortcutMember | null;
  onRecord: (member: GlobalShortcutMember | null) => void;
}

/** The desktop's three system-wide shortcuts: their key caps, a recorder, reset, and the host's answers. */
export function GlobalShortcutsSection({ desktop, inAppBindings, recording, onRecord }: Props) {
  const t = useTranslation();
  const [message, setMessage] = useState<SectionMessage | null>(null);
  const [busy, setBusy] = useState(false);

  async function hostCall(call: () => Promise<DesktopOperationResult>, onSuccess: () => void) {
    setBusy(true);
    try {
      const { error } = await call();
      if (error === null) {
        setMessage(null);
        onSuccess();
      } else {
        setMessage(failure(error));
      }
    } finally {
      setBusy(false);
    }
  }

  useKeyRecorder(recording !== null, (event) => {
    if (!recording || busy) return;
    if (event.key === 'Escape') {
      onRecord(null);
      return;
    }
    // A modifier on its way to a combination is no answer yet.
    if (isModifierKey(event.key)) return;
    const accelerator = captureAccelerator(event);
    if (!accelerator) {
      setMessage({ kind: 'invalid' });
      return;
    }
    void hostCall(
      () => desktop.setGlobalShortcut(recording, accelerator, inAppBindings),
      () => onRecord(null),
    );
  });

  const shownMessage: SectionMessage | null =
    message ??
    (desktop.shortcutRegistrationError ? { kind: 'failed', error: desktop.shortcutRegistrationError } : null);
  const messageText = (shown: SectionMessage) => {
    if (shown.kind === 'invalid') return t('settings.globalShortcutInvalid');
    if (shown.kind === 'conflict') return t('settings.globalShortcutConflict');
    return `${t('settings.globalShortcutRegistrationFailed')} ${shown.error}`;
  };
  const spaceLabel = t('settings.keySpace');

  return (
    <SettingsSection title={t('settings.globalShortcutsTitle')}>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="flex flex-col gap-1">
          <p className="text-sm text-espresso-soft">{t('settings.globalShortcutsDescription')}</p>
          <p className="text-xs text-espresso-faint">{t('settings.globalShortcutsEditHint')}</p>
        </div>
        <button
          type="button"
          className="dw-button dw-button-secondary dw-button-sm"
          disabled={busy}
          onClick={() => {
            onRecord(null);
            void hostCall(desktop.resetGlobalShortcuts, () => {});
          }}
        >
          {t('settings.globalShortcutsReset')}
        </button>
      </div>
      <ul className="flex flex-col gap-2">
        {GLOBAL_SHORTCUT_ACTIONS.map((action) => {
          const label = t(action.labelKey);
          const accelerator = desktop.globalShortcuts[action.member];
          const isRecording = recording === action.member;
          const shown = isRecording ? t('settings.globalShortcutRecording') : keyCapsText(accelerator, spaceLabel);
          return (
            <li key={action.member} className="flex items-center justify-between gap-3">
              <span className="text-sm text-espresso">{label}</span>
              <button
                type="button"
                aria-label={`${label} — ${shown}`}
                aria-pressed={isRecording}
                disabled={busy}
                className={`dw-control shrink-0 px-2 py-1 disabled:opacity-60 ${
                  isRecording ? 'border-matcha bg-cream-deep' : 'hover:border-matcha'
                }`}
                onClick={() => {
                  setMessage(null);
                  onRecord(isRecording ? null : action.member);
                }}
              >
                {isRecording ? (
                  <span className="font-mono-ui text-xs text-espresso">{t('settings.globalShortcutRecording')}</span>
                ) : (
                  <KeyCaps binding={accelerator} />
                )}
              </button>
            </li>
          );
        })}
      </ul>
      {shownMessage && (
        <p role="alert" className="text-xs text-clay">
          {messageText(shownMessage)}
        </p>
      )}
    </SettingsSection>
  );
}
