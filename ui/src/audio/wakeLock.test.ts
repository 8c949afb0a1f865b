import { describe, expect, it, vi } from 'vitest';
import { createScreenWakeLock } from './wakeLock';

function fakePlatform() {
  const sentinels: (WakeLockSentinel & { fire: () => void; release: ReturnType<typeof vi.fn> })[] = [];
  const answers: ((sentinel: WakeLockSentinel) => void)[] = [];
  const request = vi.fn(
    () =>
      new Promise<WakeLockSentinel>((resolve) => {
        answers.push(resolve);
      }),
  );
  function grant() {
    let onRelease: () => void = () => {};
    const sentinel = {
      release: vi.fn(async () => onRelease()),
      addEventListener: (_name: string, listener: () => void) => {
        onRelease = listener;
      },
      fire: () => onRelease(),
    } as unknown as (typeof sentinels)[number];
    sentinels.push(sentinel);
    answers.shift()!(sentinel);
  }
  return { nav: { wakeLock: { request } }, request, grant, sentinels };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('screen wake lock', () => {
  it('holds one lock, forgets it when the platform lets go, and asks again', async () => {
    const platform = fakePlatform();
    const lock = createScreenWakeLock(platform.nav);
    lock.request();
    lock.request();
    expect(platform.request).toHaveBeenCalledTimes(1);
    platform.grant();
    await settle();
    lock.request();
    expect(platform.request).toHaveBeenCalledTimes(1);
    platform.sentinels[0]!.fire();
    lock.request();
    expect(platform.request).toHaveBeenCalledTimes(2);
  });

  it('lets go of a lock that arrives after it was released', async () => {
    const platform = fakePlatform();
    const lock = createScreenWakeLock(platform.nav);
    lock.request();
    lock.release();
    platform.grant();
    await settle();
    expect(platform.sentinels[0]!.release).toHaveBeenCalledTimes(1);
  });

  it('does nothing where the platform has no wake lock', () => {
    const lock = createScreenWakeLock({});
    expect(() => {
      lock.request();
      lock.release();
    }).not.toThrow();
  });
});
