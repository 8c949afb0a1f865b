import { useId, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useDesktopRuntime, type DesktopOperationResult } from '../../contexts/desktop/desktopRuntimeContext';
import type { MiniTimerMode } from '../../desktop/records';
import { ChoiceGroup } from './ChoiceGroup';
import { SettingsSection } from './SettingsSection';
import { SwitchRow } from './SwitchRow';
import { useNotificationToggle } from './useNotificationToggle';

const MINI_TIMER_MODES: readonly { value: MiniTimerMode; key: string }[] = [
  { value: 'off', key: 'settings.miniTimerOff' },
  { value: 'always', key: 'settings.miniTimerAlways' },
  { value: 'focus', key: 'settings.miniTimerFocus' },
];

type HostSetting = 'launchAtStartup' | 'startMinimized';

/** Start-up switches change host state: one call at a time, and a refusal is shown under them. */
function StartupSection() {
  const t = useTranslation();
  const desktop = useDesktopRuntime();
  const [pending, setPending] = useState<HostSetting | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  async function change(setting: HostSetting, next: boolean) {
    setPending(setting);
    setFailure(null);
    const operation = setting === 'launchAtStartup' ? desktop.setLaunchAtStartup : desktop.setStartMinimized;
    const result: DesktopOperationResult = await operation(next);
    setPending(null);
    if (result.error) setFailure(result.error);
  }

  return (
    <SettingsSection title={t('settings.startupTitle')}>
      <SwitchRow
        label={t('settings.launchAtStartup')}
        description={t('settings.launchAtStartupDescription')}
        checked={desktop.launchAtStartup}
        busy={pending !== null}
        onChange={(next) => void change('launchAtStartup', next)}
      />
      <SwitchRow
        label={t('settings.startMinimized')}
        description={t('settings.startMinimizedDescription')}
        checked={desktop.startMinimized}
        busy={pending !== null}
        onChange={(next) => void change('startMinimized', next)}
      />
      {failure && (
        <p role="alert" className="text-xs text-clay">
          {`${t('settings.desktopSettingFailed')} ${failure}`}
        </p>
      )}
    </SettingsSection>
  );
}

/** The desktop host's options: tray, notifications, taskbar, start-up and the mini timer. */
export function DesktopTab() {
  const t = useTranslation();
  const desktop = useDesktopRuntime();
  const notifications = useNotificationToggle();
  const ids = useId();

  return (
    <div className="flex flex-col gap-6">
      <SettingsSection title={t('settings.desktopRuntime')}>
        <SwitchRow
          label={t('settings.keepRunningInTrayLabel')}
          description={t('settings.keepRunningInTrayDescription')}
          checked={desktop.keepRunningInTray}
          onChange={desktop.setKeepRunningInTray}
        />
        <SwitchRow
          label={t('settings.nativeNotificationsLabel')}
          description={t('settings.nativeNotificationsDescription')}
          checked={notifications.enabled}
          onChange={(next) => void notifications.setEnabled(next)}
        />
        {notifications.message && (
          <p role="alert" className="text-xs text-clay">
            {t(notifications.message)}
          </p>
        )}
        <SwitchRow
          label={t('settings.taskbarProgressLabel')}
          description={t('settings.taskbarProgressDescription')}
          checked={desktop.showTaskbarProgress}
          onChange={desktop.setShowTaskbarProgress}
        />
      </SettingsSection>

      <StartupSection />

      <SettingsSection title={t('settings.miniTimerTitle')}>
        <span id={`${ids}-mode`} className="dw-label-meta text-espresso-soft">
          {t('settings.miniTimerMode')}
        </span>
        <ChoiceGroup
          labelledBy={`${ids}-mode`}
          choices={MINI_TIMER_MODES.map(({ value, key }) => ({ value, label: t(key) }))}
          current={desktop.miniTimerMode}
          onChoose={desktop.setMiniTimerMode}
        />
        <SwitchRow
          label={t('settings.miniTimerAlwaysOnTop')}
          description={t('settings.miniTimerAlwaysOnTopDescription')}
          checked={desktop.miniTimerAlwaysOnTop}
          onChange={desktop.setMiniTimerAlwaysOnTop}
        />
        <div>
          <button type="button" className="dw-button dw-button-secondary dw-button-sm" onClick={desktop.showMiniTimer}>
            {t('settings.miniTimerShow')}
          </button>
        </div>
        <p className="text-xs text-espresso-faint">{t('settings.miniTimerClosePolicy')}</p>
      </SettingsSection>

      <p className="text-xs text-espresso-faint">{t('settings.desktopRuntimeNote')}</p>
    </div>
  );
}
