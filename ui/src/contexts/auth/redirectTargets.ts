import type { RuntimeKind } from '../../entry/runtimeKind';

export const DESKTOP_CALLBACK_URL = 'veltumo://auth/callback';
export const RETURN_PAGE_PATH = '/desktop-auth/callback';

export interface RedirectTargets {
  oauth: string | null;
  magicLink: string;
  recovery: string;
}

/** Where each kind of sign-in returns to. The desktop's OAuth return needs the public site origin. */
export function redirectTargets(
  kind: RuntimeKind,
  pageOrigin: string,
  publicSiteOrigin: string | null,
): RedirectTargets {
  if (kind === 'desktop') {
    return {
      oauth: publicSiteOrigin ? `${publicSiteOrigin.replace(/\/+$/, '')}${RETURN_PAGE_PATH}` : null,
      magicLink: DESKTOP_CALLBACK_URL,
      recovery: DESKTOP_CALLBACK_URL,
    };
  }
  return { oauth: `${pageOrigin}/`, magicLink: pageOrigin, recovery: `${pageOrigin}/reset-password` };
}
