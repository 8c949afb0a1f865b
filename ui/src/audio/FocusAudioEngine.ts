import { clampVolume } from './audioPreferences';
import { findSoundEntry, type SoundEntry } from './soundCatalog';

export type FocusAudioStatus = 'off' | 'paused' | 'loading' | 'playing' | 'error';

export const AUDIO_UNAVAILABLE = 'audio-unavailable';
export const AUDIO_LOAD_ERROR = 'audio-load-error';

export interface FocusAudioState {
  activeSourceId: string | null;
  isPlaying: boolean;
  isMuted: boolean;
  volume: number;
  sourceType: 'track' | null;
  status: FocusAudioStatus;
  error: string | null;
}

/** The part of an audio element the engine uses. */
export interface AudioElementLike {
  preload: string;
  src: string;
  loop: boolean;
  volume: number;
  muted: boolean;
  readonly error: MediaError | null;
  play(): Promise<void>;
  pause(): void;
  load(): void;
  removeAttribute(name: string): void;
  addEventListener(type: string, listener: () => void): void;
  removeEventListener(type: string, listener: () => void): void;
}

export interface FocusAudioEngineOptions {
  catalog: readonly SoundEntry[];
  /** A remembered source; used only when it names an available entry. */
  initialSourceId?: string | null;
  initialVolume?: number;
  initialMuted?: boolean;
  createAudio?: () => AudioElementLike;
  /** Waits between fade steps. */
  sleep?: (ms: number) => Promise<void>;
}

export const FADE_STEPS = 5;
export const FADE_MS = 90;

const ELEMENT_EVENTS = ['playing', 'waiting', 'error'] as const;
type ElementEvent = (typeof ELEMENT_EVENTS)[number];

interface Selection {
  /** The play an autoplay selection started; the selection chain does not wait for it. */
  played: Promise<boolean> | null;
  ok: boolean;
}

function failureText(reason: unknown): string {
  if (reason instanceof Error && reason.message) return reason.message;
  if (typeof reason === 'string' && reason) return reason;
  return AUDIO_LOAD_ERROR;
}

const realSleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * The ambient focus audio: one looping track at a time, selected, played, paused, muted and faded.
 * Holds at most one audio element; selections run strictly one after another.
 */
export class FocusAudioEngine {
  private state: FocusAudioState;
  private entries: readonly SoundEntry[];
  private readonly createAudio: () => AudioElementLike;
  private readonly sleep: (ms: number) => Promise<void>;
  private readonly listeners = new Set<(state: FocusAudioState) => void>();
  private audio: AudioElementLike | null = null;
  private detachAudio: (() => void) | null = null;
  private selections: Promise<unknown> = Promise.resolve();
  /** Bumped by every fade, so an older fade on the same element stops. */
  private fadeToken = 0;
  /** Bumped by pause and release, so a play still starting does not report "playing" afterwards. */
  private playToken = 0;
  /** Whether the user asked for sound; element events only count while this holds. */
  private wantsPlayback = false;
  /** Set when teardown starts: new requests are refused, queued selections still finish. */
  private closing = false;
  private disposed = false;

  constructor(options: FocusAudioEngineOptions) {
    this.entries = options.catalog;
    this.createAudio = options.createAudio ?? (() => new Audio());
    this.sleep = options.sleep ?? realSleep;
    const remembered = findSoundEntry(options.catalog, options.initialSourceId);
    const restored = remembered?.available ? remembered : null;
    this.state = {
      activeSourceId: restored?.id ?? null,
      isPlaying: false,
      isMuted: options.initialMuted === true,
      volume: options.initialVolume === undefined ? 50 : clampVolume(options.initialVolume),
      sourceType: restored ? 'track' : null,
      status: restored ? 'paused' : 'off',
      error: null,
    };
  }

  getState(): FocusAudioState {
    return this.state;
  }

  get catalog(): readonly SoundEntry[] {
    return this.entries;
  }

  /**
   * Takes the catalog again once what the library holds is known. A selected entry that turned out
   * unavailable is let go unless it plays; every listener hears of the change.
   */
  replaceCatalog(catalog: readonly SoundEntry[]): void {
    this.entries = catalog;
    const active = this.activeSource();
    const idle = this.state.status === 'paused' || this.state.status === 'error';
    if (this.state.activeSourceId !== null && !active?.available && idle) {
      this.update({ activeSourceId: null, sourceType: null, status: 'off', error: null });
      return;
    }
    this.state = { ...this.state };
    for (const listener of this.listeners) listener(this.state);
  }

  subscribe(listener: (state: FocusAudioState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  activeSource(): SoundEntry | null {
    return findSoundEntry(this.catalog, this.state.activeSourceId);
  }

  selectSource(id: string, options: { autoplay?: boolean } = {}): Promise<boolean> {
    const autoplay = options.autoplay ?? true;
    if (this.closing) return Promise.resolve(false);
    const run = this.selections.then(() => this.applySelection(id, autoplay));
    // A failed selection does not block the next one.
    this.selections = run.catch(() => undefined);
    return run.then((selection) => selection.played ?? selection.ok).catch(() => false);
  }

  play(): Promise<boolean> {
    return this.closing ? Promise.resolve(false) : this.playActive();
  }

  private playActive(): Promise<boolean> {
    if (this.disposed) return Promise.resolve(false);
    const entry = this.activeSource();
    if (!entry || !entry.available) {
      this.markUnavailable();
      return Promise.resolve(false);
    }
    let element = this.audio;
    // An element that failed to load would fail again; a fresh one retries the download.
    if (element && element.error) {
      this.dropElement();
      element = null;
    }
    if (!element) element = this.attachElement(entry);
    element.volume = 0;
    element.muted = this.state.isMuted;
    const token = ++this.playToken;
    this.wantsPlayback = true;
    this.update({ status: 'loading', error: null });
    return this.startPlayback(element, token);
  }

  pause(): void {
    if (this.closing) return;
    this.stopWanting();
    this.update({
      status: this.state.activeSourceId ? 'paused' : 'off',
      isPlaying: false,
      error: null,
    });
    const element = this.audio;
    if (!element) return;
    void this.fadeTo(element, 0).then((finished) => {
      if (!finished) return;
      element.pause();
      element.volume = this.state.volume / 100;
    });
  }

  togglePlay(): void {
    if (this.state.isPlaying) this.pause();
    else void this.play();
  }

  setMuted(muted: boolean): void {
    if (this.disposed) return;
    if (this.audio) this.audio.muted = muted;
    this.update({ isMuted: muted });
  }

  toggleMuted(): void {
    this.setMuted(!this.state.isMuted);
  }

  setVolume(value: number): void {
    if (this.disposed) return;
    const volume = clampVolume(value);
    if (this.audio) this.audio.volume = volume / 100;
    this.update({ volume });
  }

  /** Waits for a pending selection, lets the element go and forgets every listener. */
  async teardown(): Promise<void> {
    if (this.closing) return;
    this.closing = true;
    await this.selections;
    this.disposed = true;
    await this.releaseElement();
    this.listeners.clear();
  }

  private async applySelection(id: string, autoplay: boolean): Promise<Selection> {
    if (this.disposed) return { played: null, ok: false };
    const entry = findSoundEntry(this.catalog, id);
    if (!entry || !entry.available) {
      this.markUnavailable();
      return { played: null, ok: false };
    }
    if (entry.id !== this.state.activeSourceId) {
      await this.releaseElement();
      if (this.disposed) return { played: null, ok: false };
      this.update({
        activeSourceId: entry.id,
        sourceType: 'track',
        status: 'paused',
        isPlaying: false,
        error: null,
      });
    }
    return autoplay ? { played: this.playActive(), ok: true } : { played: null, ok: true };
  }

  private markUnavailable(): void {
    // Nothing may go on sounding while the state says it does not.
    this.silenceElement();
    this.update({ status: 'error', error: AUDIO_UNAVAILABLE, isPlaying: false });
  }

  private stopWanting(): void {
    this.playToken++;
    this.wantsPlayback = false;
  }

  private silenceElement(): void {
    this.stopWanting();
    const element = this.audio;
    if (!element) return;
    void this.fadeTo(element, 0).then((finished) => {
      if (finished) element.pause();
    });
  }

  private async startPlayback(element: AudioElementLike, token: number): Promise<boolean> {
    try {
      await element.play();
    } catch (reason) {
      if (element !== this.audio || token !== this.playToken) return false;
      this.wantsPlayback = false;
      this.update({ status: 'error', error: failureText(reason), isPlaying: false });
      return false;
    }
    if (element !== this.audio || token !== this.playToken) return false;
    await this.fadeTo(element, this.state.volume / 100);
    if (element !== this.audio || token !== this.playToken) return false;
    this.update({ status: 'playing', isPlaying: true, error: null });
    return true;
  }

  private attachElement(entry: SoundEntry): AudioElementLike {
    const element = this.createAudio();
    element.preload = 'metadata';
    element.src = entry.source;
    element.loop = entry.loop;
    const handlers: Record<ElementEvent, () => void> = {
      playing: () => {
        if (this.wantsPlayback) this.update({ status: 'playing', isPlaying: true, error: null });
      },
      waiting: () => {
        if (this.wantsPlayback) this.update({ status: 'loading', isPlaying: false });
      },
      error: () => this.update({ status: 'error', isPlaying: false, error: AUDIO_LOAD_ERROR }),
    };
    for (const name of ELEMENT_EVENTS) element.addEventListener(name, handlers[name]);
    this.detachAudio = () => {
      for (const name of ELEMENT_EVENTS) element.removeEventListener(name, handlers[name]);
    };
    this.audio = element;
    return element;
  }

  /** Fades the current element out, then stops it and cancels its download. */
  private async releaseElement(): Promise<void> {
    const element = this.audio;
    if (!element) return;
    this.stopWanting();
    await this.fadeTo(element, 0);
    if (this.audio === element) this.dropElement();
  }

  private dropElement(): void {
    const element = this.audio;
    if (!element) return;
    this.audio = null;
    this.detachAudio?.();
    this.detachAudio = null;
    element.pause();
    element.removeAttribute('src');
    try {
      element.load();
    } catch {
      // Some engines refuse to load an element without a source; the download stopped anyway.
    }
  }

  /**
   * Moves the element's volume linearly to `target` in FADE_STEPS equal steps over `duration` ms.
   * Resolves true when it got there, false when the element was replaced or a newer fade took over.
   */
  private async fadeTo(element: AudioElementLike, target: number, duration = FADE_MS): Promise<boolean> {
    const token = ++this.fadeToken;
    const current = () => element === this.audio && token === this.fadeToken;
    if (element.muted || duration <= 0) {
      element.volume = target;
      return true;
    }
    const start = element.volume;
    for (let step = 1; step <= FADE_STEPS; step += 1) {
      await this.sleep(duration / FADE_STEPS);
      if (!current()) return false;
      element.volume = step === FADE_STEPS ? target : start + ((target - start) * step) / FADE_STEPS;
    }
    return true;
  }

  private update(patch: Partial<FocusAudioState>): void {
    const next = { ...this.state, ...patch };
    const changed = (Object.keys(patch) as (keyof FocusAudioState)[]).some((key) => next[key] !== this.state[key]);
    if (!changed) return;
    this.state = next;
    for (const listener of this.listeners) listener(next);
  }
}
