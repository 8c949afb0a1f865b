import { describe, expect, it, vi } from 'vitest';
import { clientOptions } from './supabaseClient';
import { resolveRuntimeConfig, type ConfigSources } from './runtimeConfig';

const served = {
  backendUrl: 'http://127.0.0.1:8400/',
  anonKey: 'served-key',
  publicSiteOrigin: 'https://veltumo.example',
};

function sources(overrides: Partial<ConfigSources>): ConfigSources {
  return {
    runtime: 'web',
    mode: 'production',
    hostConfig: undefined,
    env: {},
    fetchJson: vi.fn(async () => served),
    ...overrides,
  };
}

describe('runtime config selection', () => {
  it('takes the host config on the desktop and never fetches', async () => {
    const fetchJson = vi.fn();
    const result = await resolveRuntimeConfig(
      sources({
        runtime: 'desktop',
        hostConfig: { backendUrl: 'http://127.0.0.1:9000', anonKey: 'host-key', releaseChannel: 'internal' },
        fetchJson,
      }),
    );
    expect(result.data).toMatchObject({
      backendUrl: 'http://127.0.0.1:9000',
      anonKey: 'host-key',
      releaseChannel: 'internal',
      avatarBaseUrl: null,
    });
    expect(fetchJson).not.toHaveBeenCalled();
  });

  it('fetches /config.json in a browser and trims the trailing slash', async () => {
    const fetchJson = vi.fn(async () => served);
    const result = await resolveRuntimeConfig(sources({ fetchJson }));
    expect(fetchJson).toHaveBeenCalledWith('/config.json');
    expect(result.data).toMatchObject({
      backendUrl: 'http://127.0.0.1:8400',
      anonKey: 'served-key',
      publicSiteOrigin: 'https://veltumo.example',
      soundBaseUrl: null,
    });
  });

  it('reads the Vite environment under test', async () => {
    const result = await resolveRuntimeConfig(
      sources({
        mode: 'test',
        runtime: 'desktop',
        hostConfig: { backendUrl: 'http://ignored', anonKey: 'ignored' },
        env: { VITE_BACKEND_URL: 'http://127.0.0.1:1', VITE_ANON_KEY: 'env-key' },
      }),
    );
    expect(result.data).toMatchObject({ backendUrl: 'http://127.0.0.1:1', anonKey: 'env-key' });
  });

  it.each([
    ['desktop without host config', sources({ runtime: 'desktop' })],
    ['a failed fetch', sources({ fetchJson: vi.fn(async () => Promise.reject(new Error('HTTP 404'))) })],
    ['a served array', sources({ fetchJson: vi.fn(async () => [served]) })],
    ['no key', sources({ fetchJson: vi.fn(async () => ({ backendUrl: 'http://127.0.0.1:1' })) })],
    ['a blank key', sources({ fetchJson: vi.fn(async () => ({ ...served, anonKey: '  ' })) })],
    ['a non-http backend', sources({ fetchJson: vi.fn(async () => ({ ...served, backendUrl: 'javascript:alert(1)' })) })],
    ['a relative backend', sources({ fetchJson: vi.fn(async () => ({ ...served, backendUrl: '/api' })) })],
  ])('answers an error for %s instead of throwing', async (_name, input) => {
    const result = await resolveRuntimeConfig(input);
    expect(result.data).toBeNull();
    expect(result.error).toEqual(expect.any(String));
  });
});

describe('client options', () => {
  it.each([
    ['desktop', 'pkce', false],
    ['web', 'implicit', true],
  ] as const)('%s signs in with the %s flow (session from the address: %s)', (kind, flow, fromUrl) => {
    expect(clientOptions(kind).auth).toMatchObject({
      flowType: flow,
      persistSession: true,
      autoRefreshToken: true,
      detectSessionInUrl: fromUrl,
      storage: window.localStorage,
    });
  });
});
