export type SoundGroup = 'noise' | 'ambient' | 'lofi';

/** The library tabs, in the order they are shown. */
export const SOUND_GROUPS: readonly SoundGroup[] = ['noise', 'ambient', 'lofi'];

export const SOUND_GROUP_LABEL_KEYS: Record<SoundGroup, string> = {
  noise: 'audio.noise',
  ambient: 'audio.ambient',
  lofi: 'audio.lofi',
};

export function isSoundGroup(value: unknown): value is SoundGroup {
  return typeof value === 'string' && (SOUND_GROUPS as readonly string[]).includes(value);
}

export interface SoundEntry {
  id: string;
  /** A fixed name, shown as is in every language. */
  name?: string;
  /** A translatable name, used when there is no fixed one. */
  nameKey?: string;
  group: SoundGroup;
  type: 'track';
  source: string;
  /** The file's path in the library bucket. */
  path: string;
  loop: true;
  available: boolean;
  /** Set when the library was reached but does not hold this file. */
  missingFromLibrary?: true;
  durationMinutes?: number;
  author?: string | null;
  attributionRequired?: false;
}

interface CatalogItem {
  id: string;
  name?: string;
  nameKey?: string;
  group: SoundGroup;
  path: string;
  lofi?: { durationMinutes?: number; author: string | null };
}

const LOFI_BRIX = 'Lofi Brix';

// The five named lo-fi tracks: number, shown name, file name part.
const LOFI_BRIX_TRACKS: readonly [string, string, string][] = [
  ['01', 'Paper Lanterns', 'paper-lanterns'],
  ['02', 'Rainy Window', 'rainy-window'],
  ['03', 'Late Library', 'late-library'],
  ['04', 'Slow Orbit', 'slow-orbit'],
  ['05', 'Morning Pages', 'morning-pages'],
];

const CATALOG_ITEMS: readonly CatalogItem[] = [
  { id: 'white-noise', nameKey: 'audio.whiteNoise', group: 'noise', path: 'noise/white-noise-v1.mp3' },
  { id: 'pink-noise', nameKey: 'audio.pinkNoise', group: 'noise', path: 'noise/pink-noise-v1.mp3' },
  { id: 'brown-noise', nameKey: 'audio.brownNoise', group: 'noise', path: 'noise/brown-noise-v1.mp3' },
  { id: 'rain', nameKey: 'audio.rain', group: 'ambient', path: 'ambience/rain-v1.mp3' },
  { id: 'coffee-shop', nameKey: 'audio.coffeeShop', group: 'ambient', path: 'ambience/coffee-shop-v1.mp3' },
  // The id stays "forest" so that stored selections of earlier versions keep working.
  { id: 'forest', nameKey: 'audio.waves', group: 'ambient', path: 'ambience/Waves-study-v1.mp3' },
  {
    id: 'night-study',
    name: 'Night Study',
    group: 'lofi',
    path: 'lofi/night-study-v1.mp3',
    lofi: { durationMinutes: 60, author: null },
  },
  {
    id: 'lofi-mix',
    name: 'Lofi Mix',
    group: 'lofi',
    path: 'lofi/Lofi-mix-study-v1.mp3',
    lofi: { durationMinutes: 180, author: null },
  },
  ...LOFI_BRIX_TRACKS.map(
    ([number, name, file]): CatalogItem => ({
      id: `lofi-brix-${number}`,
      name,
      group: 'lofi',
      path: `lofi/lofi-brix-${number}-${file}-v1.mp3`,
      lofi: { author: LOFI_BRIX },
    }),
  ),
];

/** The library base as configured: spaces trimmed, trailing slashes removed; "" when not set. */
export function normalizeSoundBaseUrl(raw: string | null | undefined): string {
  if (typeof raw !== 'string') return '';
  return raw.trim().replace(/\/+$/, '');
}

/** The file address of a catalog path under the library base. */
export function soundFileUrl(baseUrl: string, path: string): string {
  return `${baseUrl}/${path.replace(/^\/+/, '')}`;
}

/** The fixed catalog with addresses under the given library base; nothing is available without one. */
export function buildSoundCatalog(rawBaseUrl: string | null | undefined): SoundEntry[] {
  const baseUrl = normalizeSoundBaseUrl(rawBaseUrl);
  const available = baseUrl !== '';
  return CATALOG_ITEMS.map((item) => {
    const entry: SoundEntry = {
      id: item.id,
      group: item.group,
      type: 'track',
      source: available ? soundFileUrl(baseUrl, item.path) : '',
      path: item.path,
      loop: true,
      available,
    };
    if (item.name !== undefined) entry.name = item.name;
    if (item.nameKey !== undefined) entry.nameKey = item.nameKey;
    if (item.lofi) {
      if (item.lofi.durationMinutes !== undefined) entry.durationMinutes = item.lofi.durationMinutes;
      entry.author = item.lofi.author;
      entry.attributionRequired = false;
    }
    return entry;
  });
}

/** The catalog with only the files the library lists left available. */
export function restrictToLibrary(catalog: readonly SoundEntry[], files: readonly string[]): SoundEntry[] {
  const held = new Set(files.map((file) => file.replace(/^\/+/, '')));
  return catalog.map((entry) =>
    !entry.available || held.has(entry.path) ? entry : { ...entry, available: false, missingFromLibrary: true },
  );
}

export function findSoundEntry(catalog: readonly SoundEntry[], id: string | null | undefined): SoundEntry | null {
  if (typeof id !== 'string') return null;
  return catalog.find((entry) => entry.id === id) ?? null;
}

/** The name shown for an entry: its fixed name, else its translated name, else its id. */
export function soundEntryName(entry: SoundEntry | null, t: (key: string) => string): string {
  if (!entry) return t('audio.noSound');
  const fixed = entry.name?.trim();
  if (fixed) return fixed;
  if (entry.nameKey) return t(entry.nameKey);
  return entry.id;
}
