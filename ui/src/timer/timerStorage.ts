// Local storage of the timer, one set of keys per signed-in user: the base key, ":user:" and the id.

export const TIMER_KEYS = {
  settings: 'focus-tracker:pomodoro-settings',
  lastCategory: 'focus_last_category',
  autoStartBreak: 'focus-tracker:auto-start-break',
  autoStartPomodoro: 'focus-tracker:auto-start-pomodoro',
  desktopNotifications: 'focus-tracker:desktop-notifications',
  runRecord: 'deepwork_timer_state',
  /** The study-cycle player's run record and its auto-advance choice. */
  cycleRunRecord: 'deepwork_cycle_state',
  cycleAutoAdvance: 'deepwork_cycle_auto_advance_v1',
} as const;

export type TimerKey = (typeof TIMER_KEYS)[keyof typeof TIMER_KEYS];

export function userKey(base: string, userId: string): string {
  return `${base}:user:${userId}`;
}

/** Reads and writes one user's keys; without a user nothing is read or written. Failures are ignored. */
export interface UserStorage {
  get: (key: TimerKey) => string | null;
  set: (key: TimerKey, value: string) => void;
  remove: (key: TimerKey) => void;
}

export function createUserStorage(userId: string | null, store?: Storage): UserStorage {
  const target = (): Storage | null => {
    if (!userId) return null;
    try {
      return store ?? window.localStorage;
    } catch {
      return null;
    }
  };
  return {
    get(key) {
      try {
        return target()?.getItem(userKey(key, userId ?? '')) ?? null;
      } catch {
        return null;
      }
    },
    set(key, value) {
      try {
        target()?.setItem(userKey(key, userId ?? ''), value);
      } catch {
        // Storage full or blocked: the value lasts for this run only.
      }
    },
    remove(key) {
      try {
        target()?.removeItem(userKey(key, userId ?? ''));
      } catch {
        // Nothing depends on the removal.
      }
    },
  };
}

/** Stored booleans are the strings "true" and "false"; anything else reads as false. */
export function readFlag(text: string | null): boolean {
  return text === 'true';
}

export function writeFlag(value: boolean): string {
  return value ? 'true' : 'false';
}
