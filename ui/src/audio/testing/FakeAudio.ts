import type { AudioElementLike } from '../FocusAudioEngine';

type Listener = () => void;

/** An audio element that records what the engine does to it; `play` answers as told. */
export class FakeAudio implements AudioElementLike {
  preload = 'auto';
  src = '';
  loop = false;
  volume = 1;
  muted = false;
  error: MediaError | null = null;
  paused = true;
  loads = 0;
  /** Every volume the element was given, in order. */
  volumes: number[] = [];
  /** How the next play answers: resolve, reject with an error, or stay pending until settled. */
  nextPlay: 'resolve' | Error | 'pending' = 'resolve';
  private pending: { resolve: () => void; reject: (reason: unknown) => void } | null = null;
  private readonly listeners = new Map<string, Set<Listener>>();

  constructor() {
    let volume = 1;
    Object.defineProperty(this, 'volume', {
      get: () => volume,
      set: (value: number) => {
        volume = value;
        this.volumes.push(value);
      },
    });
  }

  play = (): Promise<void> => {
    const answer = this.nextPlay;
    if (answer instanceof Error) return Promise.reject(answer);
    if (answer === 'pending') {
      return new Promise<void>((resolve, reject) => {
        this.pending = { resolve, reject };
      });
    }
    this.paused = false;
    this.emit('playing');
    return Promise.resolve();
  };

  /** Settles a pending play as a browser would once the download starts (or fails). */
  settlePlay(failure?: Error | DOMException): void {
    const pending = this.pending;
    this.pending = null;
    if (!pending) return;
    if (failure) {
      pending.reject(failure);
      return;
    }
    if (this.src === '') return;
    this.paused = false;
    this.emit('playing');
    pending.resolve();
  }

  pause = (): void => {
    this.paused = true;
    // Browsers reject a play that has not started yet when the element is paused.
    this.settlePlay(new DOMException('The play() request was interrupted by a call to pause().', 'AbortError'));
  };

  load = (): void => {
    this.loads += 1;
  };

  removeAttribute = (name: string): void => {
    if (name === 'src') this.src = '';
  };

  addEventListener = (name: string, listener: Listener): void => {
    if (!this.listeners.has(name)) this.listeners.set(name, new Set());
    this.listeners.get(name)!.add(listener);
  };

  removeEventListener = (name: string, listener: Listener): void => {
    this.listeners.get(name)?.delete(listener);
  };

  listenerCount(): number {
    let count = 0;
    for (const set of this.listeners.values()) count += set.size;
    return count;
  }

  emit(name: string): void {
    for (const listener of [...(this.listeners.get(name) ?? [])]) listener();
  }
}

/** A factory that hands out fake elements and keeps them for inspection. */
export function fakeAudioFactory(configure?: (element: FakeAudio, index: number) => void): {
  create: () => FakeAudio;
  created: FakeAudio[];
} {
  const created: FakeAudio[] = [];
  return {
    created,
    create: () => {
      const element = new FakeAudio();
      configure?.(element, created.length);
      created.push(element);
      return element;
    },
  };
}
