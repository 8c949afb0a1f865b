import { invoke } from '../../desktop/bridge';

function isLoopback(hostname: string): boolean {
  return hostname === '127.0.0.1' || hostname === 'localhost' || hostname === '[::1]';
}

/**
 * Checks that an authorization address points at the backend's own authorize endpoint. The scheme
 * must be https; a backend on this machine's loopback interface may use plain http (local runs).
 */
export function checkAuthorizationUrl(raw: string, backendUrl: string): string | null {
  let url: URL;
  let backend: URL;
  try {
    url = new URL(raw);
    backend = new URL(backendUrl);
  } catch {
    return 'EXTERNAL_AUTH_URL_NOT_ALLOWED';
  }
  const httpsOrLocal =
    url.protocol === 'https:' || (url.protocol === 'http:' && isLoopback(backend.hostname));
  if (!httpsOrLocal || url.origin !== backend.origin) return 'EXTERNAL_AUTH_URL_NOT_ALLOWED';
  if (!url.pathname.startsWith('/auth/v1/authorize')) return 'EXTERNAL_AUTH_PATH_NOT_ALLOWED';
  return null;
}

/** Opens a checked authorization address in the system browser; answers the failure text or null. */
export async function openInSystemBrowser(url: string): Promise<string | null> {
  try {
    await invoke('open_url', { url });
    return null;
  } catch (reason) {
    const text = typeof reason === 'string' ? reason : reason instanceof Error ? reason.message : '';
    return text.trim() || 'EXTERNAL_BROWSER_FAILED';
  }
}
