import { describe, expect, it } from 'vitest';
import { CHECK_INTERVAL_MS, isCheckDue, isCheckDueFor, lastCheckKey, storeLastCheck } from './lastCheck';

const NOW = 1_800_000_000_000;
const HOUR = 3_600_000;

describe('isCheckDue', () => {
  it.each([
    ['nothing stored', null, true],
    ['an empty text', '', true],
    ['not a number', 'yesterday', true],
    ['not finite', 'Infinity', true],
    ['NaN', 'NaN', true],
    ['zero', '0', true],
    ['negative', '-5', true],
    ['71 hours ago', String(NOW - 71 * HOUR), false],
    ['one millisecond short of 72 hours', String(NOW - CHECK_INTERVAL_MS + 1), false],
    ['exactly 72 hours ago', String(NOW - 72 * HOUR), true],
    ['a week ago', String(NOW - 7 * 24 * HOUR), true],
    ['just now', String(NOW), false],
    ['in the future (clock set back)', String(NOW + 1_000), true],
  ])('%s → due %s', (_name, stored, due) => {
    expect(isCheckDue(stored, NOW)).toBe(due);
  });
});

describe('the per-user last-check time', () => {
  it('is kept per user, and unusable storage makes the check due', () => {
    const storage = window.localStorage;
    storage.clear();
    storeLastCheck('user-a', NOW, storage);
    expect(storage.getItem('veltumo:desktop-updater:last-check:user-a')).toBe(String(NOW));
    expect(lastCheckKey('user-b')).toBe('veltumo:desktop-updater:last-check:user-b');
    expect(isCheckDueFor('user-a', NOW + HOUR, storage)).toBe(false);
    expect(isCheckDueFor('user-b', NOW + HOUR, storage)).toBe(true);

    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
    } as unknown as Storage;
    expect(isCheckDueFor('user-a', NOW, broken)).toBe(true);
    expect(isCheckDueFor('user-a', NOW, null)).toBe(true);
    expect(() => storeLastCheck('user-a', NOW, broken)).not.toThrow();
  });
});
