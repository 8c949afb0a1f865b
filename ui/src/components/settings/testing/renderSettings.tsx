import { render } from '@testing-library/react';
import { useMemo, useState, type ReactNode } from 'react';
import { vi } from 'vitest';
import { LanguageProvider } from '../../../contexts/LanguageContext';
import { ThemeProvider } from '../../../contexts/ThemeContext';
import { FocusAudioContext, type FocusAudioService } from '../../../contexts/audio/focusAudioContext';
import { TimerStatusContext } from '../../../contexts/timer/timerContext';
import type { TimerStatusValue } from '../../../contexts/timer/timerTypes';
import { AlertServiceContext, type AlertService } from '../../../contexts/timerServices';

export interface FakeFlags {
  autoStartBreak: boolean;
  autoStartPomodoro: boolean;
  enableDesktopNotifications: boolean;
}

export interface SettingsFakes {
  flags: FakeFlags;
  volume: number;
  rememberLastSound: boolean;
  requestNotificationPermission: ReturnType<typeof vi.fn<() => Promise<boolean>>>;
}

/** The services the Preferences tab edits, as plain state the test can read back. */
function FakeServices({ fakes, children }: { fakes: SettingsFakes; children: ReactNode }) {
  const [flags, setFlags] = useState(fakes.flags);
  const [volume, setVolume] = useState(fakes.volume);
  const [remember, setRemember] = useState(fakes.rememberLastSound);
  fakes.flags = flags;
  fakes.volume = volume;
  fakes.rememberLastSound = remember;

  const timer = useMemo(
    () =>
      ({
        ...flags,
        setAutoStartBreak: (value: boolean) => setFlags((f) => ({ ...f, autoStartBreak: value })),
        setAutoStartPomodoro: (value: boolean) => setFlags((f) => ({ ...f, autoStartPomodoro: value })),
        setEnableDesktopNotifications: (value: boolean) =>
          setFlags((f) => ({ ...f, enableDesktopNotifications: value })),
      }) as unknown as TimerStatusValue,
    [flags],
  );
  const audio = useMemo(
    () =>
      ({
        volume,
        setVolume,
        rememberLastSound: remember,
        setRememberLastSound: setRemember,
      }) as unknown as FocusAudioService,
    [volume, remember],
  );
  const alerts = useMemo(
    () => ({ requestNotificationPermission: fakes.requestNotificationPermission }) as unknown as AlertService,
    [fakes.requestNotificationPermission],
  );

  return (
    <AlertServiceContext.Provider value={alerts}>
      <TimerStatusContext.Provider value={timer}>
        <FocusAudioContext.Provider value={audio}>{children}</FocusAudioContext.Provider>
      </TimerStatusContext.Provider>
    </AlertServiceContext.Provider>
  );
}

export function settingsFakes(): SettingsFakes {
  return {
    flags: { autoStartBreak: false, autoStartPomodoro: false, enableDesktopNotifications: false },
    volume: 50,
    rememberLastSound: true,
    requestNotificationPermission: vi.fn(async () => true),
  };
}

/** Renders settings UI in English with the real language and theme services and fake timer/audio ones. */
export function renderSettings(ui: ReactNode, fakes: SettingsFakes = settingsFakes()) {
  window.localStorage.setItem('deep-work-language', 'en');
  const tree = () => (
    <LanguageProvider>
      <ThemeProvider>
        <FakeServices fakes={fakes}>{ui}</FakeServices>
      </ThemeProvider>
    </LanguageProvider>
  );
  return { ...render(tree()), fakes };
}
