import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('./supabaseClient', () => ({
  runtimeConfig: () => ({ backendUrl: 'https://api.example.test/base', anonKey: 'anon-key' }),
}));

import { fetchAuthProviders } from './authProviders';

afterEach(() => vi.unstubAllGlobals());

describe('auth providers', () => {
  it.each([
    ['google on', { status: 200, body: { external: { email: true, google: true } } }, { google: true }],
    ['google off', { status: 200, body: { external: { email: true, google: false } } }, { google: false }],
    ['no google entry', { status: 200, body: { external: { email: true } } }, { google: false }],
    ['a failing server', { status: 503, body: {} }, null],
    ['an unreadable answer', { status: 200, body: ['x'] }, null],
  ])('reads %s from the server settings', async (_case, answer, want) => {
    const fetch = vi.fn(async () => new Response(JSON.stringify(answer.body), { status: answer.status }));
    vi.stubGlobal('fetch', fetch);
    const { data, error } = await fetchAuthProviders();
    expect(data).toEqual(want);
    expect(error === null).toBe(want !== null);
    expect(fetch).toHaveBeenCalledWith('https://api.example.test/base/auth/v1/settings', {
      headers: { apikey: 'anon-key', Accept: 'application/json' },
    });
  });

  it('answers an error when the server cannot be reached', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))));
    expect(await fetchAuthProviders()).toEqual({ data: null, error: { message: 'Failed to fetch' } });
  });
});
