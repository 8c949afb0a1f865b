import type { User } from '@supabase/supabase-js';
import type { ProfileRow } from '../../data/types';

type Translate = (key: string) => string;

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The first non-empty of the profile name, the metadata names, the e-mail's local part and "User". */
export function displayName(
  user: Pick<User, 'email' | 'user_metadata'> | null,
  profile: Pick<ProfileRow, 'display_name'> | null,
  t: Translate,
): string {
  const metadata = (user?.user_metadata ?? {}) as Record<string, unknown>;
  const metadataName = ['display_name', 'full_name', 'name', 'given_name']
    .map((key) => metadata[key])
    .find((value) => value !== undefined && value !== null);
  const email = text(user?.email);
  const candidates = [
    text(profile?.display_name),
    text(metadataName),
    email.includes('@') ? text(email.slice(0, email.indexOf('@'))) : email,
    text(t('account.user')),
  ];
  return candidates.find((c) => c !== '') ?? 'User';
}

/** First letter of the first word plus, for two or more words, of the last; "?" without words. */
export function initials(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return '?';
  const first = Array.from(words[0] ?? '')[0] ?? '';
  const last = words.length > 1 ? (Array.from(words[words.length - 1] ?? '')[0] ?? '') : '';
  return (first + last).toUpperCase();
}

export function avatarVersion(value: unknown): number {
  const n = typeof value === 'number' ? value : Number.NaN;
  return Number.isFinite(n) ? Math.max(0, Math.trunc(n)) : 0;
}

/** The avatar image address, or null when the initials are shown instead. */
export function avatarUrl(
  userId: string | null | undefined,
  profile: Pick<ProfileRow, 'has_avatar' | 'avatar_version'> | null,
  baseUrl: string | null | undefined,
): string | null {
  if (!userId || !profile?.has_avatar || !baseUrl) return null;
  const base = baseUrl.replace(/\/+$/, '');
  return `${base}/avatars/${encodeURIComponent(userId)}.webp?v=${avatarVersion(profile.avatar_version)}`;
}

/** Lower-cased provider names from the app metadata and the identities. */
export function signInMethods(user: Pick<User, 'app_metadata' | 'identities'> | null): Set<string> {
  const methods = new Set<string>();
  const add = (value: unknown) => {
    const name = text(value).toLowerCase();
    if (name) methods.add(name);
  };
  const app = (user?.app_metadata ?? {}) as Record<string, unknown>;
  if (Array.isArray(app.providers)) app.providers.forEach(add);
  add(app.provider);
  for (const identity of user?.identities ?? []) add(identity.provider);
  return methods;
}

export function canChangePassword(methods: Set<string>): boolean {
  return methods.has('email');
}

export function isGoogleOnly(methods: Set<string>): boolean {
  return methods.has('google') && !methods.has('email');
}
