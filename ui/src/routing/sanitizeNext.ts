export const LAYOUT_PATHS: readonly string[] = [
  '/app',
  '/timer',
  '/cycles',
  '/weekly-tasks',
  '/daily-planner',
  '/reports',
];

const BASE_ORIGIN = 'https://veltumo.invalid';
const FALLBACK = '/app';

/** A safe place to go after signing in: one of the layout paths, on this site, else "/app". */
export function sanitizeNext(value: unknown): string {
  if (typeof value !== 'string' || !value.startsWith('/') || value.startsWith('//') || value.includes('\\')) {
    return FALLBACK;
  }
  let url: URL;
  try {
    url = new URL(value, BASE_ORIGIN);
  } catch {
    return FALLBACK;
  }
  if (url.origin !== BASE_ORIGIN || !LAYOUT_PATHS.includes(url.pathname)) return FALLBACK;
  return `${url.pathname}${url.search}${url.hash}`;
}

/** The sign-in address that brings the user back here afterwards. */
export function loginPathFor(pathname: string, search: string): string {
  return `/login?next=${encodeURIComponent(sanitizeNext(`${pathname}${search}`))}`;
}

/** Where the bare root sends a visitor, keeping the query and the fragment. */
export function rootRedirectTarget(search: string, hash: string): string {
  const query = new URLSearchParams(search);
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  const suffix = `${search}${hash}`;
  if (fragment.get('type') === 'recovery') return `/reset-password${suffix}`;
  const hasError = (p: URLSearchParams) => p.has('error') || p.has('error_description');
  if (hasError(query) || hasError(fragment)) return `/login${suffix}`;
  return `/app${suffix}`;
}
