// The object the desktop host injects into every page it serves before any page script runs.

export interface HostRuntimeConfig {
  backendUrl?: string;
  anonKey?: string;
  publicSiteOrigin?: string | null;
  avatarBaseUrl?: string | null;
  soundBaseUrl?: string | null;
  releaseChannel?: string | null;
}

export interface VeltumoHostObject {
  runtime: 'desktop';
  window?: 'main' | 'mini-timer';
  config?: HostRuntimeConfig;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
}

declare global {
  interface Window {
    __VELTUMO__?: VeltumoHostObject;
  }
}

/** The injected host object, or null when the page does not run inside the host. */
export function hostObject(): VeltumoHostObject | null {
  if (typeof window === 'undefined') return null;
  const host = window.__VELTUMO__;
  if (!host || typeof host !== 'object' || typeof host.invoke !== 'function') return null;
  return host;
}
