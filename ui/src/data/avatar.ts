import { supabase } from './supabaseClient';

export interface AvatarState {
  has_avatar: unknown;
  avatar_version: unknown;
}

export type AvatarResult = { data: AvatarState; error: null } | { data: null; error: string };

async function errorCode(error: unknown, fallback: string): Promise<string> {
  // The function answers a JSON body whose `error` member is the failure code.
  const context = (error as { context?: unknown } | null)?.context;
  if (context instanceof Response) {
    try {
      const body: unknown = await context.clone().json();
      const code = (body as { error?: unknown } | null)?.error;
      if (typeof code === 'string' && code.trim()) return code.trim();
    } catch {
      // No readable body.
    }
  }
  return fallback;
}

async function call(method: 'POST' | 'DELETE', fallback: string, body?: Blob): Promise<AvatarResult> {
  try {
    const { data, error } = await supabase().functions.invoke('manage-avatar', {
      method,
      ...(body ? { body, headers: { 'Content-Type': 'image/webp' } } : {}),
    });
    if (error) return { data: null, error: await errorCode(error, fallback) };
    const profile = (data as { profile?: unknown } | null)?.profile;
    if (!profile || typeof profile !== 'object') {
      const code = (data as { error?: unknown } | null)?.error;
      return { data: null, error: typeof code === 'string' && code ? code : fallback };
    }
    return { data: profile as AvatarState, error: null };
  } catch {
    return { data: null, error: fallback };
  }
}

/** Stores a new profile photo (WebP bytes). */
export function uploadAvatar(image: Blob): Promise<AvatarResult> {
  return call('POST', 'AVATAR_UPLOAD_FAILED', image);
}

/** Removes the profile photo. */
export function removeAvatar(): Promise<AvatarResult> {
  return call('DELETE', 'AVATAR_REMOVE_FAILED');
}
