export const AUDIO_PREFERENCES_KEY = 'deep-work-audio-preferences-v1';

export interface AudioPreferences {
  volume: number;
  isMuted: boolean;
  rememberLastSound: boolean;
  activeSourceId: string | null;
}

export const DEFAULT_AUDIO_PREFERENCES: AudioPreferences = {
  volume: 50,
  isMuted: false,
  rememberLastSound: true,
  activeSourceId: null,
};

type StoredRecord = Record<string, unknown>;

function isRecord(value: unknown): value is StoredRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A volume for the engine and the record: numbers clamped to 0..100, anything else 0. */
export function clampVolume(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, value));
}

// The five named lo-fi tracks were once one collection with a track position.
function lofiBrixTrack(record: StoredRecord): string {
  const trackNumber = record.trackNumber;
  const index = record.currentTrackIndex;
  const candidates = [trackNumber, typeof index === 'number' ? index + 1 : undefined];
  const track = candidates.find(
    (value): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 1 && value <= 6,
  );
  return `lofi-brix-${String(track ?? 1).padStart(2, '0')}`;
}

/**
 * The source id of a stored selection, read with the ids of earlier versions in mind. `record` holds
 * the companion fields (`collectionId`, `trackNumber`, `currentTrackIndex`) that older records kept.
 */
export function migrateStoredSourceId(value: unknown, record: StoredRecord = {}): string | null {
  if (isRecord(value)) return migrateStoredSourceId(value.id ?? value.sourceId ?? null, value);
  const collectionId = record.collectionId;
  if (typeof value === 'string') {
    if (/^lofi-brix-\d{2}$/.test(value)) return value;
    if (/^lofi-brix-\d$/.test(value)) return `lofi-brix-0${value.slice(-1)}`;
    if (value === 'lofi-brix') return lofiBrixTrack(record);
    if (value.startsWith('lofi-focus')) return 'night-study';
  }
  if (collectionId === 'lofi-brix') return lofiBrixTrack(record);
  if (collectionId === 'lofi-focus') return 'night-study';
  return typeof value === 'string' && value !== '' ? value : null;
}

/** Reads the stored record; anything unreadable gives the defaults. */
export function parseAudioPreferences(raw: string | null): AudioPreferences {
  if (raw === null) return { ...DEFAULT_AUDIO_PREFERENCES };
  let record: unknown;
  try {
    record = JSON.parse(raw);
  } catch {
    return { ...DEFAULT_AUDIO_PREFERENCES };
  }
  if (!isRecord(record)) return { ...DEFAULT_AUDIO_PREFERENCES };
  const volume =
    typeof record.volume === 'number' && Number.isFinite(record.volume) ? clampVolume(record.volume) : 50;
  const rememberLastSound = record.rememberLastSound !== false;
  return {
    volume,
    isMuted: Boolean(record.isMuted),
    rememberLastSound,
    activeSourceId: rememberLastSound ? migrateStoredSourceId(record.activeSourceId ?? null, record) : null,
  };
}

export function readAudioPreferences(storage: Storage | null = safeLocalStorage()): AudioPreferences {
  try {
    return parseAudioPreferences(storage ? storage.getItem(AUDIO_PREFERENCES_KEY) : null);
  } catch {
    return { ...DEFAULT_AUDIO_PREFERENCES };
  }
}

export function writeAudioPreferences(
  preferences: AudioPreferences,
  storage: Storage | null = safeLocalStorage(),
): void {
  const record: AudioPreferences = {
    volume: clampVolume(preferences.volume),
    isMuted: preferences.isMuted,
    rememberLastSound: preferences.rememberLastSound,
    activeSourceId: preferences.rememberLastSound ? preferences.activeSourceId : null,
  };
  try {
    storage?.setItem(AUDIO_PREFERENCES_KEY, JSON.stringify(record));
  } catch {
    // Storage full or blocked: the preferences last for this run only.
  }
}

export function safeLocalStorage(): Storage | null {
  try {
    return typeof window !== 'undefined' ? window.localStorage : null;
  } catch {
    return null;
  }
}
