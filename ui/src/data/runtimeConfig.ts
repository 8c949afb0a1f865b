import type { HostRuntimeConfig } from '../desktop/hostObject';
import type { RuntimeKind } from '../entry/runtimeKind';

/** Deployment settings the UI needs; none of them lives in the source. */
export interface RuntimeConfig {
  backendUrl: string;
  anonKey: string;
  publicSiteOrigin: string | null;
  avatarBaseUrl: string | null;
  soundBaseUrl: string | null;
  releaseChannel: string | null;
}

export type ConfigResult = { data: RuntimeConfig; error: null } | { data: null; error: string };

export const CONFIG_PATH = '/config.json';

function optionalText(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}

function isHttpUrl(value: string): boolean {
  try {
    const url = new URL(value);
    return url.protocol === 'http:' || url.protocol === 'https:';
  } catch {
    return false;
  }
}

/** Checks an untrusted config object; a usable config needs an http(s) backend URL and a key. */
export function parseRuntimeConfig(raw: unknown): ConfigResult {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) {
    return { data: null, error: 'The runtime configuration is not an object.' };
  }
  const record = raw as Record<string, unknown>;
  const backendUrl = optionalText(record.backendUrl);
  const anonKey = optionalText(record.anonKey);
  if (!backendUrl || !isHttpUrl(backendUrl)) {
    return { data: null, error: 'The runtime configuration has no usable backend URL.' };
  }
  if (!anonKey) return { data: null, error: 'The runtime configuration has no anonymous key.' };
  return {
    data: {
      backendUrl: backendUrl.replace(/\/+$/, ''),
      anonKey,
      publicSiteOrigin: optionalText(record.publicSiteOrigin),
      avatarBaseUrl: optionalText(record.avatarBaseUrl),
      soundBaseUrl: optionalText(record.soundBaseUrl),
      releaseChannel: optionalText(record.releaseChannel),
    },
    error: null,
  };
}

export interface ConfigSources {
  runtime: RuntimeKind;
  mode: string;
  hostConfig: HostRuntimeConfig | undefined;
  env: Record<string, string | undefined>;
  fetchJson: (path: string) => Promise<unknown>;
}

/**
 * Picks the config source: the host's injected config on the desktop, the Vite environment in tests,
 * and the server's /config.json in a browser.
 */
export async function resolveRuntimeConfig(sources: ConfigSources): Promise<ConfigResult> {
  if (sources.mode === 'test') {
    return parseRuntimeConfig({
      backendUrl: sources.env.VITE_BACKEND_URL,
      anonKey: sources.env.VITE_ANON_KEY,
      publicSiteOrigin: sources.env.VITE_PUBLIC_SITE_ORIGIN,
      avatarBaseUrl: sources.env.VITE_AVATAR_BASE_URL,
      soundBaseUrl: sources.env.VITE_SOUND_BASE_URL,
    });
  }
  if (sources.runtime === 'desktop') {
    if (!sources.hostConfig) {
      return { data: null, error: 'The desktop host gave no runtime configuration.' };
    }
    return parseRuntimeConfig(sources.hostConfig);
  }
  try {
    return parseRuntimeConfig(await sources.fetchJson(CONFIG_PATH));
  } catch (reason) {
    const text = reason instanceof Error ? reason.message : String(reason);
    return { data: null, error: `The runtime configuration could not be loaded: ${text}` };
  }
}

export async function fetchJsonNoCache(path: string): Promise<unknown> {
  const response = await fetch(path, { cache: 'no-store', headers: { Accept: 'application/json' } });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return response.json();
}
