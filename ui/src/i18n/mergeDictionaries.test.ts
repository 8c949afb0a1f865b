import { describe, expect, it } from 'vitest';
import { mergeDictionaries } from './mergeDictionaries';

describe('mergeDictionaries', () => {
  it('adds new namespaces and new keys inside an existing namespace', () => {
    const merged = mergeDictionaries({ timer: { start: 'Start' } }, { timer: { pause: 'Pause' }, audio: { rain: 'Rain' } });
    expect(merged).toEqual({ timer: { start: 'Start', pause: 'Pause' }, audio: { rain: 'Rain' } });
  });

  it('refuses a key that two areas define', () => {
    expect(() => mergeDictionaries({ timer: { start: 'Start' } }, { timer: { start: 'Go' } })).toThrow(
      'dictionary key "timer.start" is defined twice',
    );
  });
});
