import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { hostObject } from '../desktop/hostObject';
import { runtimeKind, type RuntimeKind } from '../entry/runtimeKind';
import type { Database } from './types';
import {
  fetchJsonNoCache,
  resolveRuntimeConfig,
  type ConfigResult,
  type RuntimeConfig,
} from './runtimeConfig';

export type BackendClient = SupabaseClient<Database>;

/** Client options: the desktop signs in through the PKCE code flow, a browser through the implicit one. */
export function clientOptions(kind: RuntimeKind) {
  return {
    auth: {
      flowType: kind === 'desktop' ? ('pkce' as const) : ('implicit' as const),
      persistSession: true,
      autoRefreshToken: true,
      // Only a browser takes a session out of the page address (the return of an e-mail link or of
      // Google). The desktop never does: its callbacks arrive as deep links and are checked first.
      detectSessionInUrl: kind === 'web',
      storage: typeof window !== 'undefined' ? window.localStorage : undefined,
    },
  };
}

let client: BackendClient | null = null;
let config: RuntimeConfig | null = null;
let pending: Promise<ConfigResult> | null = null;

/** Loads the runtime config and creates the one shared client. Safe to call more than once. */
export function initBackendClient(): Promise<ConfigResult> {
  if (!pending) {
    pending = resolveRuntimeConfig({
      runtime: runtimeKind(),
      mode: import.meta.env.MODE,
      hostConfig: hostObject()?.config,
      env: import.meta.env as unknown as Record<string, string | undefined>,
      fetchJson: fetchJsonNoCache,
    }).then((result) => {
      if (result.data) {
        config = result.data;
        client = createClient<Database>(
          result.data.backendUrl,
          result.data.anonKey,
          clientOptions(runtimeKind()),
        );
      } else {
        pending = null;
      }
      return result;
    });
  }
  return pending;
}

/** The shared client. Only valid after initBackendClient succeeded (the entry waits for it). */
export function supabase(): BackendClient {
  if (!client) throw new Error('The backend client is used before it was initialised.');
  return client;
}

export function runtimeConfig(): RuntimeConfig | null {
  return config;
}
