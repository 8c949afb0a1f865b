/** In-app updates are offered only on this release channel (the endpoint path carries its name). */
export const RELEASE_CHANNEL = 'internal';
/** At most one automatic check per user every 72 hours. */
export const CHECK_INTERVAL_MS = 259_200_000;
/** How long one check may take before the shell gives up. */
export const CHECK_TIMEOUT_MS = 15_000;

const LAST_CHECK_PREFIX = 'veltumo:desktop-updater:last-check:';

/** Each user keeps their own last-check time, so two users on one machine each get their own rhythm. */
export function lastCheckKey(userId: string): string {
  return LAST_CHECK_PREFIX + userId;
}

/**
 * Whether the automatic check is due, given the stored text (null when nothing is stored): nothing
 * usable stored, a time in the future (the clock was set back), or 72 hours or more since.
 */
export function isCheckDue(stored: string | null, now: number): boolean {
  if (stored === null || stored.trim() === '') return true;
  const last = Number(stored);
  if (!Number.isFinite(last) || last <= 0) return true;
  if (now < last) return true;
  return now - last >= CHECK_INTERVAL_MS;
}

/** Reads the user's last-check time; storage that cannot be used counts as "due". */
export function isCheckDueFor(userId: string, now: number, storage: Storage | null): boolean {
  if (!storage) return true;
  try {
    return isCheckDue(storage.getItem(lastCheckKey(userId)), now);
  } catch {
    return true;
  }
}

/** Stores `now` as the user's last check; a storage failure only costs an earlier re-check. */
export function storeLastCheck(userId: string, now: number, storage: Storage | null): void {
  try {
    storage?.setItem(lastCheckKey(userId), String(now));
  } catch {
    // Unusable storage: the next start checks again.
  }
}
