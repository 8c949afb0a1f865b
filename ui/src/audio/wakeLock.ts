interface WakeLockNavigator {
  wakeLock?: { request: (type: 'screen') => Promise<WakeLockSentinel> };
}

export interface ScreenWakeLock {
  request: () => void;
  release: () => void;
}

/** Keeps the screen awake while a clock runs; every failure is ignored. */
export function createScreenWakeLock(nav: WakeLockNavigator | undefined = globalThis.navigator): ScreenWakeLock {
  let held: WakeLockSentinel | null = null;
  let pending = false;
  // A release that arrives while the request is still open lets go of the lock once it comes.
  let releaseRequested = false;

  function letGo(sentinel: WakeLockSentinel): void {
    void sentinel.release().catch(() => undefined);
  }

  return {
    request() {
      releaseRequested = false;
      const service = nav?.wakeLock;
      if (!service || held || pending) return;
      pending = true;
      let request: Promise<WakeLockSentinel>;
      try {
        request = service.request('screen');
      } catch {
        pending = false;
        return;
      }
      request.then(
        (sentinel) => {
          pending = false;
          if (releaseRequested) {
            releaseRequested = false;
            letGo(sentinel);
            return;
          }
          held = sentinel;
          sentinel.addEventListener('release', () => {
            if (held === sentinel) held = null;
          });
        },
        () => {
          pending = false;
        },
      );
    },
    release() {
      if (pending) releaseRequested = true;
      const sentinel = held;
      held = null;
      if (sentinel) letGo(sentinel);
    },
  };
}
