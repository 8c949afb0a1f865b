import { useContext, useId } from 'react';
import { useLanguage, useTranslation } from '../../contexts/LanguageContext';
import { FocusAudioContext, type FocusAudioService } from '../../contexts/audio/focusAudioContext';
import { TimerStatusContext } from '../../contexts/timer/timerContext';
import type { TimerStatusValue } from '../../contexts/timer/timerTypes';
import { isDesktop } from '../../entry/runtimeKind';
import type { Language, TimeFormat } from '../../i18n/languages';
import { ChoiceGroup } from './ChoiceGroup';
import { SettingsSection } from './SettingsSection';
import { SwitchRow } from './SwitchRow';
import { ThemePicker } from './ThemePicker';
import { useNotificationToggle } from './useNotificationToggle';

// Language names are written in their own language, the same in every dictionary.
const LANGUAGE_CHOICES: readonly { code: Language; label: string }[] = [
  { code: 'pt', label: 'Português (PT)' },
  { code: 'en', label: 'English (EN)' },
  { code: 'es', label: 'Español (ES)' },
];

const TIME_FORMAT_CHOICES: readonly { value: TimeFormat; key: string }[] = [
  { value: 'auto', key: 'settings.timeFormatAuto' },
  { value: '24h', key: 'settings.timeFormat24h' },
  { value: '12h', key: 'settings.timeFormat12h' },
];

function NotificationsSection() {
  const { t } = useLanguage();
  const toggle = useNotificationToggle();
  return (
    <SettingsSection title={t('settings.notifications')}>
      <SwitchRow
        label={t('settings.desktopNotificationsLabel')}
        description={t('settings.desktopNotificationsDescription')}
        checked={toggle.enabled}
        onChange={(next) => void toggle.setEnabled(next)}
      />
      {toggle.message && (
        <p role="alert" className="text-xs text-clay">
          {t(toggle.message)}
        </p>
      )}
    </SettingsSection>
  );
}

function AudioSection({ audio }: { audio: FocusAudioService }) {
  const t = useTranslation();
  const volumeId = useId();
  return (
    <SettingsSection title={t('audio.settingsTitle')}>
      <div className="flex flex-col gap-2">
        <div className="flex items-center justify-between">
          <label htmlFor={volumeId} className="text-sm text-espresso">
            {t('audio.defaultVolume')}
          </label>
          <span className="font-mono-ui text-sm text-espresso-soft">{`${audio.volume}%`}</span>
        </div>
        <input
          id={volumeId}
          type="range"
          min={0}
          max={100}
          step={1}
          value={audio.volume}
          onChange={(event) => audio.setVolume(Number(event.target.value))}
          className="w-full accent-[rgb(var(--color-matcha))]"
        />
      </div>
      <SwitchRow
        label={t('audio.rememberLastSound')}
        description={t('audio.rememberDescription')}
        checked={audio.rememberLastSound}
        onChange={audio.setRememberLastSound}
      />
    </SettingsSection>
  );
}

function AutoStartSection({ timer }: { timer: TimerStatusValue }) {
  const t = useTranslation();
  return (
    <SettingsSection title={t('settings.autoStart')}>
      <SwitchRow
        label={t('settings.autoStartBreakLabel')}
        description={t('settings.autoStartBreakDescription')}
        checked={timer.autoStartBreak}
        onChange={timer.setAutoStartBreak}
      />
      <SwitchRow
        label={t('settings.autoStartPomodoroLabel')}
        description={t('settings.autoStartPomodoroDescription')}
        checked={timer.autoStartPomodoro}
        onChange={timer.setAutoStartPomodoro}
      />
    </SettingsSection>
  );
}

/** Theme, language, time format, focus audio, auto start and (in a browser) notifications. */
export function PreferencesTab() {
  const { t, language, setLanguage, timeFormat, setTimeFormat } = useLanguage();
  // The audio and timer services belong to the signed-in tree; outside it their sections are left out.
  const audio = useContext(FocusAudioContext);
  const timer = useContext(TimerStatusContext);
  const ids = useId();

  return (
    <div className="flex flex-col gap-6">
      <SettingsSection title={t('settings.theme')} titleId={`${ids}-theme`}>
        <ThemePicker labelledBy={`${ids}-theme`} />
      </SettingsSection>

      <SettingsSection title={t('settings.language')} titleId={`${ids}-language`}>
        <ChoiceGroup
          labelledBy={`${ids}-language`}
          choices={LANGUAGE_CHOICES.map(({ code, label }) => ({ value: code, label }))}
          current={language}
          onChoose={setLanguage}
        />
        <p className="text-xs text-espresso-faint">{t('settings.languageNote')}</p>
      </SettingsSection>

      <SettingsSection title={t('settings.timeFormat')} titleId={`${ids}-time`}>
        <ChoiceGroup
          labelledBy={`${ids}-time`}
          choices={TIME_FORMAT_CHOICES.map(({ value, key }) => ({ value, label: t(key) }))}
          current={timeFormat}
          onChoose={setTimeFormat}
        />
      </SettingsSection>

      {audio && <AudioSection audio={audio} />}
      {timer && <AutoStartSection timer={timer} />}
      {timer && !isDesktop() && <NotificationsSection />}
    </div>
  );
}
