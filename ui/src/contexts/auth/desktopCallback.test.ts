import type { Session } from '@supabase/supabase-js';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { checkCallbackQuery } from './callbackParams';
import { COMPLETED_KEY, PENDING_KEY, readPending, writePending } from './desktopAuthRecords';
import { completeDesktopCallback, sha256Hex, type CallbackDeps } from './desktopCallback';
import { checkAuthorizationUrl } from './openAuthorizationUrl';

const NOW = 1_800_000_000_000;
const session = { access_token: 'a' } as Session;
const code = (n: number) => 'c'.repeat(n);
const link = (query: string) => `veltumo://auth/callback?${query}`;

function deps(overrides: Partial<CallbackDeps> = {}): CallbackDeps & { exchangeCode: ReturnType<typeof vi.fn> } {
  return {
    now: () => NOW,
    sha256Hex,
    exchangeCode: vi.fn(async () => ({ session, error: null })),
    ...overrides,
  } as CallbackDeps & { exchangeCode: ReturnType<typeof vi.fn> };
}

function pending(intent: 'oauth' | 'magic-link' | 'password-recovery', startedAt: unknown = NOW - 1000) {
  window.localStorage.setItem(PENDING_KEY, JSON.stringify({ id: 'attempt-1', intent, startedAt }));
}

beforeEach(() => window.localStorage.clear());

describe('callback validation', () => {
  it.each([
    ['not a URL', 'auth/callback?code=x', 'MALFORMED_URL'],
    ['another scheme', `https://auth/callback?code=${code(8)}`, 'ROUTE_NOT_ALLOWED'],
    ['another host', `veltumo://evil/callback?code=${code(8)}`, 'ROUTE_NOT_ALLOWED'],
    ['another path', `veltumo://auth/callback/x?code=${code(8)}`, 'ROUTE_NOT_ALLOWED'],
    ['a fragment', `veltumo://auth/callback?code=${code(8)}#frag`, 'UNEXPECTED_URL_COMPONENT'],
    ['a port', `veltumo://auth:99/callback?code=${code(8)}`, 'UNEXPECTED_URL_COMPONENT'],
    ['a user name', `veltumo://me@auth/callback?code=${code(8)}`, 'UNEXPECTED_URL_COMPONENT'],
    ['a repeated code', link(`code=${code(8)}&code=${code(8)}`), 'UNEXPECTED_QUERY_PARAMETER'],
    ['an extra parameter', link(`code=${code(8)}&next=/app`), 'UNEXPECTED_QUERY_PARAMETER'],
    ['code and error', link(`code=${code(8)}&error=x`), 'MISSING_OR_AMBIGUOUS_RESULT'],
    ['neither code nor error', link('type=recovery'), 'MISSING_OR_AMBIGUOUS_RESULT'],
    ['a 7-character code', link(`code=${code(7)}`), 'INVALID_CODE'],
    ['a 4097-character code', link(`code=${code(4097)}`), 'INVALID_CODE'],
    ['an unknown type', link(`code=${code(8)}&type=signup`), 'CALLBACK_TYPE_NOT_ALLOWED'],
  ])('rejects %s', async (_name, url, reason) => {
    pending('oauth');
    const d = deps();
    await expect(completeDesktopCallback(url, d)).resolves.toEqual({ kind: 'rejected', reason });
    expect(d.exchangeCode).not.toHaveBeenCalled();
    expect(readPending()).not.toBeNull();
  });

  it.each([8, 4096])('accepts a code of %i characters', async (n) => {
    pending('oauth');
    const outcome = await completeDesktopCallback(link(`code=${code(n)}`), deps());
    expect(outcome).toMatchObject({ kind: 'success', intent: 'oauth' });
  });

  it('reads a lone description as the error "auth_callback_error"', () => {
    const check = checkCallbackQuery(new URLSearchParams('error_description=Denied'));
    expect(check).toMatchObject({ ok: true, result: { error: 'auth_callback_error', code: null } });
  });
});

describe('completing a callback', () => {
  it('exchanges a code once; the same link again is a duplicate', async () => {
    pending('magic-link');
    const d = deps();
    const url = link(`code=${code(40)}&type=magiclink`);
    expect(await completeDesktopCallback(url, d)).toMatchObject({ kind: 'success', intent: 'magic-link' });
    expect(await completeDesktopCallback(url, d)).toEqual({ kind: 'duplicate', intent: 'magic-link' });
    expect(d.exchangeCode).toHaveBeenCalledTimes(1);
    expect(d.exchangeCode).toHaveBeenCalledWith(code(40));
    expect(window.localStorage.getItem(PENDING_KEY)).toBeNull();
    const completed = JSON.parse(window.localStorage.getItem(COMPLETED_KEY) ?? '{}');
    expect(completed.fingerprint).toBe(await sha256Hex(`${code(40)}||`));
    expect(completed.fingerprint).not.toContain(code(40));
  });

  it('rejects a callback nobody asked for', async () => {
    await expect(completeDesktopCallback(link(`code=${code(8)}`), deps())).resolves.toEqual({
      kind: 'rejected',
      reason: 'UNSOLICITED_CALLBACK',
    });
  });

  it.each([
    ['24 h and 1 ms old', NOW - 86_400_001, 'STALE_CALLBACK', false],
    ['exactly 24 h old', NOW - 86_400_000, null, true],
    ['61 s in the future', NOW + 61_000, 'STALE_CALLBACK', false],
    ['not a number', '123', 'STALE_CALLBACK', false],
  ])('an attempt started %s', async (_name, startedAt, reason, accepted) => {
    pending('oauth', startedAt);
    const outcome = await completeDesktopCallback(link(`code=${code(8)}`), deps());
    if (accepted) expect(outcome.kind).toBe('success');
    else expect(outcome).toEqual({ kind: 'rejected', reason });
    expect(window.localStorage.getItem(PENDING_KEY)).toBeNull();
  });

  it.each([
    ['recovery', 'oauth'],
    ['recovery', 'magic-link'],
    ['magiclink', 'password-recovery'],
  ] as const)('type %s for a %s attempt is a mismatch and keeps the attempt', async (type, intent) => {
    pending(intent);
    const outcome = await completeDesktopCallback(link(`code=${code(8)}&type=${type}`), deps());
    expect(outcome).toEqual({ kind: 'rejected', reason: 'INTENT_MISMATCH' });
    expect(readPending()?.intent).toBe(intent);
  });

  it('records a provider error as completed without exchanging anything', async () => {
    pending('oauth');
    const d = deps();
    const outcome = await completeDesktopCallback(link('error=access_denied&error_description=User+cancelled'), d);
    expect(outcome).toEqual({ kind: 'error', intent: 'oauth', reason: 'access_denied', description: 'User cancelled' });
    expect(d.exchangeCode).not.toHaveBeenCalled();
    expect(window.localStorage.getItem(PENDING_KEY)).toBeNull();
    expect(window.localStorage.getItem(COMPLETED_KEY)).not.toBeNull();
  });

  it.each([
    ['an error answer', async () => ({ session: null, error: new Error('invalid grant') })],
    ['no session', async () => ({ session: null, error: null })],
    ['a thrown failure', async () => Promise.reject(new Error('offline'))],
  ])('a failed exchange (%s) leaves the link retryable', async (_name, exchangeCode) => {
    pending('oauth');
    const outcome = await completeDesktopCallback(link(`code=${code(8)}`), deps({ exchangeCode }));
    expect(outcome).toMatchObject({ kind: 'error', reason: 'SESSION_EXCHANGE_FAILED' });
    expect(window.localStorage.getItem(PENDING_KEY)).toBeNull();
    expect(window.localStorage.getItem(COMPLETED_KEY)).toBeNull();
  });

  it('a newer attempt is not removed by the end of an older one', async () => {
    pending('oauth');
    const d = deps({
      exchangeCode: vi.fn(async () => {
        writePending('magic-link', NOW);
        return { session: null, error: new Error('x') };
      }),
    });
    await completeDesktopCallback(link(`code=${code(8)}`), d);
    expect(readPending()?.intent).toBe('magic-link');
  });
});

describe('authorization address check', () => {
  it.each([
    ['https://api.example.test/auth/v1/authorize?provider=google', 'https://api.example.test', null],
    ['http://127.0.0.1:8400/auth/v1/authorize?provider=google', 'http://127.0.0.1:8400', null],
    ['http://api.example.test/auth/v1/authorize', 'https://api.example.test', 'EXTERNAL_AUTH_URL_NOT_ALLOWED'],
    ['http://api.example.test/auth/v1/authorize', 'http://api.example.test', 'EXTERNAL_AUTH_URL_NOT_ALLOWED'],
    ['https://evil.example/auth/v1/authorize', 'https://api.example.test', 'EXTERNAL_AUTH_URL_NOT_ALLOWED'],
    ['https://api.example.test:444/auth/v1/authorize', 'https://api.example.test', 'EXTERNAL_AUTH_URL_NOT_ALLOWED'],
    ['https://api.example.test/auth/v1/logout', 'https://api.example.test', 'EXTERNAL_AUTH_PATH_NOT_ALLOWED'],
    ['javascript:alert(1)', 'https://api.example.test', 'EXTERNAL_AUTH_URL_NOT_ALLOWED'],
    ['not a url', 'https://api.example.test', 'EXTERNAL_AUTH_URL_NOT_ALLOWED'],
  ])('%s against %s', (url, backend, want) => {
    expect(checkAuthorizationUrl(url, backend)).toBe(want);
  });
});
