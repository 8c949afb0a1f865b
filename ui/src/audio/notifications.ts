import { invoke } from '../desktop/bridge';
import { isDesktop } from '../entry/runtimeKind';
import { DEFAULT_THEME, THEME_FAVICONS, THEME_STORAGE_KEY, isThemeId } from '../theme/themes';
import { safeLocalStorage } from './audioPreferences';

export const NOTIFICATION_TAG = 'deepwork-timer';
export const NOTIFICATION_LIFETIME_MS = 8000;

export interface NotifyOptions {
  allowWhenVisible?: boolean;
}

/**
 * Whether the desktop host may show notifications: the shell grants it while the desktop's notification
 * server can take a click. Rejects when the host cannot be asked.
 */
export async function desktopNotificationsPermitted(): Promise<boolean> {
  return (await invoke('is_notification_permission_granted')) === true;
}

/** The favicon of the stored theme: the notification's icon when the caller gives none. */
export function storedThemeFavicon(storage: Storage | null = safeLocalStorage()): string {
  let stored: string | null = null;
  try {
    stored = storage?.getItem(THEME_STORAGE_KEY) ?? null;
  } catch {
    stored = null;
  }
  return THEME_FAVICONS[isThemeId(stored) ? stored : DEFAULT_THEME];
}

function pageVisible(): boolean {
  return typeof document !== 'undefined' && document.visibilityState === 'visible';
}

function browserNotifications(): typeof Notification | null {
  return typeof window !== 'undefined' && typeof window.Notification === 'function' ? window.Notification : null;
}

/** Announces a phase end on the desktop; never throws, and by default only while the page is hidden. */
export async function notify(
  title: string,
  body: string,
  icon?: string,
  options: NotifyOptions = {},
): Promise<void> {
  if (pageVisible() && !options.allowWhenVisible) return;
  if (isDesktop()) {
    try {
      if (!(await desktopNotificationsPermitted())) return;
      await invoke('send_clickable_notification', { title, body });
    } catch {
      // The host could not be asked or could not show it; the chime already sounded.
    }
    return;
  }
  const Notifications = browserNotifications();
  if (!Notifications || Notifications.permission !== 'granted') return;
  try {
    // `renotify` is not in every typing of NotificationOptions yet.
    const settings: NotificationOptions & { renotify: boolean } = {
      body,
      icon: icon ?? storedThemeFavicon(),
      tag: NOTIFICATION_TAG,
      renotify: true,
      silent: true,
    };
    const notification = new Notifications(title, settings);
    notification.onclick = () => {
      window.focus();
      notification.close();
    };
    setTimeout(() => notification.close(), NOTIFICATION_LIFETIME_MS);
  } catch {
    // Some browsers only allow notifications from a service worker.
  }
}

/** Asks for permission to notify; true when granted. */
export async function requestNotificationPermission(): Promise<boolean> {
  if (isDesktop()) {
    try {
      if (await desktopNotificationsPermitted()) return true;
      return (await invoke('request_notification_permission')) === true;
    } catch {
      return false;
    }
  }
  const Notifications = browserNotifications();
  if (!Notifications) return false;
  try {
    if (Notifications.permission === 'granted') return true;
    if (Notifications.permission === 'denied') return false;
    return (await Notifications.requestPermission()) === 'granted';
  } catch {
    return false;
  }
}
