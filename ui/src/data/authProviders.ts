import type { DataResult } from './profiles';
import { runtimeConfig } from './supabaseClient';

/** The sign-in providers the backend has switched on, beyond e-mail. */
export interface AuthProviders {
  google: boolean;
}

function readProviders(body: unknown): AuthProviders | null {
  if (!body || typeof body !== 'object') return null;
  const external = (body as { external?: unknown }).external;
  if (!external || typeof external !== 'object') return null;
  return { google: (external as { google?: unknown }).google === true };
}

/** Reads the backend's auth settings (`GET /auth/v1/settings`). */
export async function fetchAuthProviders(): Promise<DataResult<AuthProviders>> {
  const config = runtimeConfig();
  if (!config) return { data: null, error: { message: 'No backend configured' } };
  try {
    const response = await fetch(`${config.backendUrl}/auth/v1/settings`, {
      headers: { apikey: config.anonKey, Accept: 'application/json' },
    });
    if (!response.ok) return { data: null, error: { message: `Auth settings answered ${response.status}` } };
    const providers = readProviders(await response.json());
    return providers ? { data: providers, error: null } : { data: null, error: { message: 'Unreadable auth settings' } };
  } catch (reason) {
    return { data: null, error: { message: reason instanceof Error ? reason.message : String(reason) } };
  }
}
