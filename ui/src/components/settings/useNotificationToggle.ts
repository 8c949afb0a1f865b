import { useCallback, useRef, useState } from 'react';
import { useTimerStatus } from '../../contexts/timer/useTimer';
import { useAlertService } from '../../contexts/timerServices';
import { isDesktop } from '../../entry/runtimeKind';

export type NotificationMessage = 'settings.notificationsUnsupported' | 'settings.notificationsDenied';

export interface NotificationToggle {
  enabled: boolean;
  /** The message key shown under the switch, if any. */
  message: NotificationMessage | null;
  setEnabled: (next: boolean) => Promise<void>;
}

function notificationsSupported(): boolean {
  return isDesktop() || (typeof window !== 'undefined' && typeof window.Notification === 'function');
}

/**
 * The desktop-notification switch: turning it on asks for permission first and leaves the flag off,
 * with a message, when the browser has no notifications or the user refuses them.
 */
export function useNotificationToggle(): NotificationToggle {
  const { enableDesktopNotifications, setEnableDesktopNotifications } = useTimerStatus();
  const { requestNotificationPermission } = useAlertService();
  const [message, setMessage] = useState<NotificationMessage | null>(null);
  // Each change gets a number, so a permission answer that arrives after a newer change is ignored.
  const latest = useRef(0);

  const setEnabled = useCallback(
    async (next: boolean) => {
      const request = ++latest.current;
      if (!next) {
        setEnableDesktopNotifications(false);
        setMessage(null);
        return;
      }
      if (!notificationsSupported()) {
        setEnableDesktopNotifications(false);
        setMessage('settings.notificationsUnsupported');
        return;
      }
      let granted = false;
      try {
        granted = await requestNotificationPermission();
      } catch {
        granted = false;
      }
      if (request !== latest.current) return;
      setEnableDesktopNotifications(granted);
      setMessage(granted ? null : 'settings.notificationsDenied');
    },
    [requestNotificationPermission, setEnableDesktopNotifications],
  );

  return { enabled: enableDesktopNotifications, message, setEnabled };
}
