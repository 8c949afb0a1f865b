import { AUTH_FRAGMENT_KEYS, AUTH_QUERY_KEYS, HOME_PAGES, PUBLIC_PATHS } from './publicPaths';
import type { RuntimeKind } from './runtimeKind';

export type EntryView = 'mini-timer' | 'desktop-auth-callback' | 'public' | 'app';

export interface EntryLocation {
  pathname: string;
  search: string;
  hash: string;
}

function withoutTrailingSlashes(path: string): string {
  return path === '/' ? path : path.replace(/\/+$/, '');
}

export function hasAuthReturnKeys(search: string, hash: string): boolean {
  const query = new URLSearchParams(search);
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  return AUTH_QUERY_KEYS.some((k) => query.has(k)) || AUTH_FRAGMENT_KEYS.some((k) => fragment.has(k));
}

/** Decides once, at start, what the page mounts. */
export function decideEntry(runtime: RuntimeKind, location: EntryLocation): EntryView {
  if (runtime === 'desktop') {
    const windowParam = new URLSearchParams(location.search).get('window');
    if (location.hash === '#mini-timer' || windowParam === 'mini-timer') return 'mini-timer';
    return 'app';
  }
  const path = withoutTrailingSlashes(location.pathname);
  if (path === '/desktop-auth/callback') return 'desktop-auth-callback';
  if (PUBLIC_PATHS.includes(path)) {
    if (HOME_PAGES.includes(path) && hasAuthReturnKeys(location.search, location.hash)) return 'app';
    return 'public';
  }
  return 'app';
}
