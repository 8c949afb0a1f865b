import { invoke, listen } from '../bridge';
import type { UpdaterRelease } from '../commands';
import { applyProgress, DOWNLOAD_START, type DownloadProgress } from './downloadProgress';
import { CHECK_TIMEOUT_MS, isCheckDueFor, storeLastCheck } from './lastCheck';

export type CheckState = 'idle' | 'checking' | 'update-available' | 'up-to-date' | 'unavailable' | 'error';

/** The host's answer when this build has no update channel (no release endpoint or key). */
export const UPDATER_NOT_CONFIGURED = 'updater not configured';

/** A build without an update channel will never find an update: trying again cannot help. */
export function isUpdaterNotConfigured(error: unknown): boolean {
  return typeof error === 'string' && error.startsWith(UPDATER_NOT_CONFIGURED);
}
export type InstallState = 'idle' | 'downloading' | 'installing' | 'error';

/** An offered release and the user it was found for. */
export interface UpdateOffer {
  userId: string;
  handle: number;
  version: string;
  notes: string | null;
}

export interface UpdaterSnapshot {
  enabled: boolean;
  userId: string | null;
  currentVersion: string | null;
  checkState: CheckState;
  installState: InstallState;
  offer: UpdateOffer | null;
  dialogOpen: boolean;
  /** 0 to 100, or null when the download size is unknown. */
  percent: number | null;
}

export interface UpdaterEnvironment {
  enabled: boolean;
  now: () => number;
  storage: () => Storage | null;
}

function defaultStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export const BROWSER_ENVIRONMENT: Omit<UpdaterEnvironment, 'enabled'> = {
  now: () => Date.now(),
  storage: defaultStorage,
};

/** The offer only counts for the user it was found for. */
export function offerFor(snapshot: UpdaterSnapshot): UpdateOffer | null {
  return snapshot.offer && snapshot.offer.userId === snapshot.userId ? snapshot.offer : null;
}

/**
 * The updater service without React: checks on start and on user changes (at most every 72 hours
 * per user), manual checks, postponing, and the download-and-install flow through the shell's
 * updater. `generation` moves on with every start and stop, so answers that arrive for an earlier
 * user, or after the service stopped, are released instead of being kept.
 */
export class UpdaterController {
  private snapshot: UpdaterSnapshot;
  private readonly listeners = new Set<() => void>();
  private generation = 0;
  private stopped = true;
  private versionAsked = false;
  private pendingCheck: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly env: UpdaterEnvironment) {
    this.snapshot = {
      enabled: env.enabled,
      userId: null,
      currentVersion: null,
      checkState: 'idle',
      installState: 'idle',
      offer: null,
      dialogOpen: false,
      percent: null,
    };
  }

  getSnapshot = (): UpdaterSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(change: Partial<UpdaterSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...change };
    for (const listener of this.listeners) listener();
  }

  /**
   * Starts the service for a signed-in user (or none): everything of an earlier user is gone, then
   * the automatic check runs. A user change is a stop followed by a start.
   */
  start(userId: string | null): void {
    this.stopped = false;
    this.generation += 1;
    this.set({
      userId,
      offer: null,
      dialogOpen: false,
      checkState: 'idle',
      installState: 'idle',
      percent: null,
    });
    if (!this.env.enabled) return;
    if (!this.versionAsked) {
      this.versionAsked = true;
      invoke('get_app_version')
        .then((version) => {
          if (typeof version === 'string') this.set({ currentVersion: version });
        })
        .catch((error: unknown) => console.error('[updater] version query failed', error));
    }
    if (userId) {
      // Deferred by one turn, so a start that is undone at once (a remount) checks nothing.
      const generation = this.generation;
      this.pendingCheck = setTimeout(() => void this.automaticCheck(userId, generation), 0);
    }
  }

  stop(): void {
    this.stopped = true;
    this.generation += 1;
    if (this.pendingCheck !== null) clearTimeout(this.pendingCheck);
    this.pendingCheck = null;
    this.release(this.snapshot.offer?.handle);
    this.snapshot = { ...this.snapshot, offer: null, dialogOpen: false };
  }

  /** Lets the shell forget a found release and delete its download. */
  private release(handle: number | undefined): void {
    if (handle === undefined) return;
    invoke('updater_release', { handle }).catch((error: unknown) =>
      console.error('[updater] releasing the update failed', error),
    );
  }

  /** Keeps a found release for the user, releasing a different one held before. */
  private keep(userId: string, found: UpdaterRelease): UpdateOffer {
    const held = this.snapshot.offer;
    if (held && held.handle !== found.handle) this.release(held.handle);
    return { userId, handle: found.handle, version: found.version, notes: found.notes ?? null };
  }

  /** An answer is still wanted only while the same user's service runs. */
  private current(generation: number): boolean {
    return !this.stopped && generation === this.generation;
  }

  private check(): Promise<UpdaterRelease | null> {
    return invoke('updater_check', { timeoutMs: CHECK_TIMEOUT_MS });
  }

  private async automaticCheck(userId: string, generation: number): Promise<void> {
    this.pendingCheck = null;
    if (!this.env.enabled || !this.current(generation)) return;
    const now = this.env.now();
    const storage = this.env.storage();
    if (!isCheckDueFor(userId, now, storage)) return;
    storeLastCheck(userId, now, storage);
    try {
      const found = await this.check();
      if (!found) return;
      if (!this.current(generation)) {
        this.release(found.handle);
        return;
      }
      this.set({ offer: this.keep(userId, found), checkState: 'update-available', dialogOpen: true });
    } catch (error) {
      console.error('[updater] startup check failed', error);
    }
  }

  checkManually = async (): Promise<void> => {
    const { enabled, userId, checkState } = this.snapshot;
    if (!enabled || !userId || checkState === 'checking' || this.busy()) return;
    this.set({ checkState: 'checking' });
    storeLastCheck(userId, this.env.now(), this.env.storage());
    const generation = this.generation;
    try {
      const found = await this.check();
      if (!this.current(generation)) {
        if (found) this.release(found.handle);
        return;
      }
      if (found) {
        this.set({ offer: this.keep(userId, found), checkState: 'update-available' });
      } else {
        this.release(this.snapshot.offer?.handle);
        this.set({ offer: null, dialogOpen: false, checkState: 'up-to-date' });
      }
    } catch (error) {
      if (!this.current(generation)) return;
      console.error('[updater] manual check failed', error);
      this.set({ checkState: isUpdaterNotConfigured(error) ? 'unavailable' : 'error' });
    }
  };

  /** Declining: the next automatic offer comes 72 hours from now. */
  later = (): void => {
    const { userId } = this.snapshot;
    if (!userId || this.busy()) return;
    storeLastCheck(userId, this.env.now(), this.env.storage());
    this.release(this.snapshot.offer?.handle);
    this.set({ offer: null, dialogOpen: false, checkState: 'idle' });
  };

  private busy(): boolean {
    const { installState } = this.snapshot;
    return installState === 'downloading' || installState === 'installing';
  }

  installUpdate = async (): Promise<void> => {
    const offer = offerFor(this.snapshot);
    if (!offer || this.busy()) return;
    const generation = this.generation;
    let progress: DownloadProgress = DOWNLOAD_START;
    this.set({ installState: 'downloading', percent: progress.percent });
    let prepared = false;
    try {
      const unlisten = await listen('veltumo://updater-progress', (event) => {
        if (!event || event.handle !== offer.handle || !this.current(generation)) return;
        progress = applyProgress(progress, event);
        this.set({ percent: progress.percent });
      });
      try {
        await invoke('updater_download', { handle: offer.handle });
      } finally {
        unlisten();
      }
      if (!this.current(generation)) return;
      this.set({ installState: 'installing' });
      await invoke('prepare_for_update');
      prepared = true;
      // On success the shell runs the installer and this process ends.
      await invoke('updater_install', { handle: offer.handle });
    } catch (error) {
      if (prepared) {
        await invoke('restore_after_update_failure').catch(() => {});
      }
      console.error('[updater] update failed', error);
      if (this.current(generation)) this.set({ installState: 'error' });
    }
  };
}
