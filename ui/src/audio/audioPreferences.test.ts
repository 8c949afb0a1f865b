import { describe, expect, it } from 'vitest';
import {
  AUDIO_PREFERENCES_KEY,
  parseAudioPreferences,
  readAudioPreferences,
  writeAudioPreferences,
} from './audioPreferences';
import { buildSoundCatalog, findSoundEntry } from './soundCatalog';

const catalog = buildSoundCatalog('https://sounds.example.test');

/** What a stored record selects at start: its migrated id when that names a catalog entry. */
function restored(record: unknown): string | null {
  const id = parseAudioPreferences(JSON.stringify(record)).activeSourceId;
  return findSoundEntry(catalog, id)?.id ?? null;
}

describe('stored source ids of earlier versions', () => {
  it.each<[string, unknown, string | null]>([
    ['a current id', { activeSourceId: 'rain' }, 'rain'],
    ['a two-digit lo-fi id', { activeSourceId: 'lofi-brix-04' }, 'lofi-brix-04'],
    ['a one-digit lo-fi id', { activeSourceId: 'lofi-brix-3' }, 'lofi-brix-03'],
    ['the collection by index', { collectionId: 'lofi-brix', currentTrackIndex: 2 }, 'lofi-brix-03'],
    ['the collection id with a track number', { activeSourceId: 'lofi-brix', trackNumber: 5 }, 'lofi-brix-05'],
    ['a track number out of range', { collectionId: 'lofi-brix', trackNumber: 9 }, 'lofi-brix-01'],
    ['track 6, which the catalog lacks', { collectionId: 'lofi-brix', trackNumber: 6 }, null],
    ['a fractional track number', { activeSourceId: 'lofi-brix', trackNumber: 2.5 }, 'lofi-brix-01'],
    ['the collection without a position', { activeSourceId: 'lofi-brix' }, 'lofi-brix-01'],
    ['a nested old selection', { activeSourceId: { collectionId: 'lofi-brix', currentTrackIndex: 1 } }, 'lofi-brix-02'],
    ['an old focus mix id', { activeSourceId: 'lofi-focus-2' }, 'night-study'],
    ['the old focus collection', { collectionId: 'lofi-focus' }, 'night-study'],
    ['an unknown id', { activeSourceId: 'thunderstorm' }, null],
    ['a number', { activeSourceId: 7 }, null],
  ])('%s', (_label, record, expected) => {
    expect(restored(record)).toBe(expected);
  });
});

describe('audio preferences record', () => {
  it.each<[string, string | null, object]>([
    ['nothing stored', null, { volume: 50, isMuted: false, rememberLastSound: true, activeSourceId: null }],
    ['unreadable text', '{nope', { volume: 50, isMuted: false, rememberLastSound: true, activeSourceId: null }],
    ['an array', '[1,2]', { volume: 50, isMuted: false, rememberLastSound: true, activeSourceId: null }],
    ['a loud volume', '{"volume":140,"isMuted":1}', { volume: 100, isMuted: true }],
    ['a negative volume', '{"volume":-3}', { volume: 0 }],
    ['a volume as text', '{"volume":"70"}', { volume: 50 }],
    ['remember off', '{"rememberLastSound":false,"activeSourceId":"rain"}', { activeSourceId: null }],
    ['remember as text', '{"rememberLastSound":"no","activeSourceId":"rain"}', { activeSourceId: 'rain' }],
  ])('reads %s', (_label, raw, expected) => {
    expect(parseAudioPreferences(raw)).toMatchObject(expected);
  });

  it('stores no source while remember is off', () => {
    writeAudioPreferences({ volume: 30, isMuted: false, rememberLastSound: false, activeSourceId: 'rain' });
    expect(JSON.parse(window.localStorage.getItem(AUDIO_PREFERENCES_KEY)!)).toEqual({
      volume: 30,
      isMuted: false,
      rememberLastSound: false,
      activeSourceId: null,
    });
    expect(readAudioPreferences().activeSourceId).toBeNull();
  });
});
