import { describe, expect, it } from 'vitest';
import { LEGACY_KEYS } from '../routing/legacyKeys';
import { TIMER_KEYS, createUserStorage, readFlag } from './timerStorage';

describe('timer storage', () => {
  it('scopes every key to the user and reads nothing without one', () => {
    createUserStorage('u7').set(TIMER_KEYS.runRecord, '{}');
    expect(window.localStorage.getItem('deepwork_timer_state:user:u7')).toBe('{}');
    expect(createUserStorage(null).get(TIMER_KEYS.runRecord)).toBeNull();
    createUserStorage(null).set(TIMER_KEYS.runRecord, 'x');
    expect(window.localStorage.length).toBe(1);
  });

  it('the un-suffixed copies of every timer key are in the legacy list removed at start', () => {
    expect(LEGACY_KEYS).toEqual(expect.arrayContaining(Object.values(TIMER_KEYS)));
  });

  it.each([
    ['true', true],
    ['false', false],
    ['TRUE', false],
    ['1', false],
    [null, false],
  ])('flag %s reads %s', (text, value) => {
    expect(readFlag(text)).toBe(value);
  });
});
