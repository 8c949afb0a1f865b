import type { DataResult } from '../data/profiles';
import { normalizeSoundBaseUrl } from './soundCatalog';

/** Where a sound library publishes the files it holds: `{ "files": ["noise/white-noise-v1.mp3", …] }`. */
export const SOUND_LISTING_NAME = 'index.json';

/**
 * Reads the library's listing. `data` is null without an error when the library publishes none
 * (then every entry is taken as held); an error means the listing could not be read now.
 */
export async function fetchSoundListing(rawBaseUrl: string | null | undefined): Promise<DataResult<string[] | null>> {
  const baseUrl = normalizeSoundBaseUrl(rawBaseUrl);
  if (!baseUrl) return { data: null, error: null };
  try {
    const response = await fetch(`${baseUrl}/${SOUND_LISTING_NAME}`, { headers: { Accept: 'application/json' } });
    if (response.status === 404) return { data: null, error: null };
    if (!response.ok) return { data: null, error: { message: `Sound listing answered ${response.status}` } };
    const body: unknown = await response.json();
    const files = body && typeof body === 'object' ? (body as { files?: unknown }).files : undefined;
    if (!Array.isArray(files)) return { data: null, error: { message: 'Unreadable sound listing' } };
    return { data: files.filter((file): file is string => typeof file === 'string'), error: null };
  } catch (reason) {
    return { data: null, error: { message: reason instanceof Error ? reason.message : String(reason) } };
  }
}
