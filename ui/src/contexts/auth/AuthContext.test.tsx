import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBackend, fakeSession, fakeUser } from '../../../test/fakeBackend';

const h = vi.hoisted(() => ({
  backend: null as ReturnType<typeof createFakeBackend> | null,
  desktop: false,
  invoke: null as ((command: string, args?: unknown) => Promise<unknown>) | null,
}));
vi.mock('../../data/supabaseClient', () => ({
  supabase: () => h.backend!.client,
  runtimeConfig: () => ({
    backendUrl: 'https://api.example.test',
    anonKey: 'k',
    publicSiteOrigin: 'https://www.example.test',
    avatarBaseUrl: null,
  }),
}));
vi.mock('../../entry/runtimeKind', () => ({
  isDesktop: () => h.desktop,
  runtimeKind: () => (h.desktop ? 'desktop' : 'web'),
}));
vi.mock('../../desktop/bridge', () => ({
  invoke: (command: string, args?: unknown) => h.invoke!(command, args),
  listen: async () => () => {},
}));

import { AuthProvider, useAuth } from './AuthContext';
import { PENDING_KEY, readPending } from './desktopAuthRecords';

const wrapper = ({ children }: { children: ReactNode }) => <AuthProvider>{children}</AuthProvider>;
const fake = () => h.backend!;

const profile = (id: string, extra = {}) => ({
  id,
  display_name: null,
  daily_target_minutes: 240,
  goal_config: null,
  has_avatar: false,
  avatar_version: 0,
  ...extra,
});

beforeEach(() => {
  h.backend = createFakeBackend();
  h.desktop = false;
  h.invoke = vi.fn(async () => null);
  fake().tables.profiles = () => ({ data: profile('u1'), error: null });
});

async function signedIn() {
  const hook = renderHook(() => useAuth(), { wrapper });
  act(() => fake().emit('INITIAL_SESSION', fakeSession(fakeUser('u1'))));
  await waitFor(() => expect(hook.result.current.profile?.id).toBe('u1'));
  return hook;
}

describe('session tracking', () => {
  it('follows the auth events', async () => {
    const { result } = renderHook(() => useAuth(), { wrapper });
    expect(result.current.loading).toBe(true);
    act(() => fake().emit('TOKEN_REFRESHED', null));
    expect(result.current.loading).toBe(true);
    act(() => fake().emit('INITIAL_SESSION', null));
    expect(result.current.loading).toBe(false);
    expect(result.current.user).toBeNull();

    const first = fakeSession(fakeUser('u1'));
    act(() => fake().emit('SIGNED_IN', first));
    expect(result.current.user?.id).toBe('u1');
    expect(result.current.bootstrapLoading).toBe(true);
    await waitFor(() => expect(result.current.bootstrapLoading).toBe(false));

    act(() => fake().emit('TOKEN_REFRESHED', null));
    expect(result.current.session).toBe(first);
    const refreshed = fakeSession(fakeUser('u1'));
    act(() => fake().emit('USER_UPDATED', refreshed));
    expect(result.current.session).toBe(refreshed);
    act(() => fake().emit('SIGNED_OUT', null));
    expect(result.current.user).toBeNull();
    expect(result.current.profile).toBeNull();
  });
});

describe('daily goal', () => {
  it('answers "Not signed in" without a user', async () => {
    const { result } = renderHook(() => useAuth(), { wrapper });
    await expect(result.current.updateGoalConfig({ fixedMinutes: 60 })).resolves.toEqual({
      data: null,
      error: { message: 'Not signed in' },
    });
  });

  it('merges, normalizes and stores the goal; fixed mode also writes the daily target', async () => {
    const { result } = await signedIn();
    fake().tables.profiles = () => ({
      data: profile('u1', { goal_config: { mode: 'fixed', fixedMinutes: 90 }, daily_target_minutes: 90 }),
      error: null,
    });
    let answer: Awaited<ReturnType<typeof result.current.updateGoalConfig>> | undefined;
    await act(async () => {
      answer = await result.current.updateGoalConfig({ fixedMinutes: 89.6 });
    });
    expect(answer?.error).toBeNull();
    const update = fake().calls.find((c) => c.table === 'profiles' && c.op === 'update');
    expect(update?.args[0]).toMatchObject({ daily_target_minutes: 90, goal_config: { mode: 'fixed', fixedMinutes: 90 } });
    expect(fake().calls).toContainEqual({ table: 'profiles', op: 'eq', args: ['id', 'u1'] });
    expect(result.current.goalConfig.fixedMinutes).toBe(90);
  });

  it('leaves the held profile alone when the write fails', async () => {
    const { result } = await signedIn();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fake().tables.profiles = () => ({ data: null, error: { message: 'denied' } });
    let answer: Awaited<ReturnType<typeof result.current.updateGoalConfig>> | undefined;
    await act(async () => {
      answer = await result.current.updateGoalConfig({ mode: 'flexible' });
    });
    expect(answer?.error?.message).toBe('denied');
    const update = fake().calls.find((c) => c.op === 'update');
    expect(update?.args[0]).not.toHaveProperty('daily_target_minutes');
    expect(result.current.goalConfig.mode).toBe('fixed');
  });
});

describe('profile that failed to load', () => {
  it('refuses a goal save that would overwrite the stored goal, until a retry loads the profile', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fake().tables.profiles = () => ({ data: null, error: { message: 'Failed to fetch' } });
    const { result } = renderHook(() => useAuth(), { wrapper });
    act(() => fake().emit('INITIAL_SESSION', fakeSession(fakeUser('u1'))));
    await waitFor(() => expect(result.current.profileError).toBe(true));
    let answer: Awaited<ReturnType<typeof result.current.updateGoalConfig>> | undefined;
    await act(async () => {
      answer = await result.current.updateGoalConfig({ mode: 'fixed', fixedMinutes: 60 });
    });
    expect(answer?.error?.code).toBe('profile_not_loaded');
    expect(fake().calls.some((c) => c.op === 'update')).toBe(false);

    const stored = { mode: 'flexible', weeklyMinutes: { 0: 30, 1: 60, 2: 60, 3: 60, 4: 60, 5: 60, 6: 30 } };
    fake().tables.profiles = () => ({ data: profile('u1', { goal_config: stored }), error: null });
    act(() => result.current.retryProfile());
    await waitFor(() => expect(result.current.profile?.id).toBe('u1'));
    expect(result.current.profileError).toBe(false);
    expect(result.current.goalConfig.mode).toBe('flexible');
  });
});

describe('avatar state', () => {
  it('applies an answer for the signed-in user only', async () => {
    const { result } = await signedIn();
    act(() => result.current.applyAvatarState({ has_avatar: true, avatar_version: 7 }, 'someone-else'));
    expect(result.current.profile?.has_avatar).toBe(false);
    act(() => result.current.applyAvatarState({ has_avatar: 1, avatar_version: '9' }, 'u1'));
    expect(result.current.profile).toMatchObject({ has_avatar: true, avatar_version: 0 });
    act(() => result.current.applyAvatarState({ has_avatar: true, avatar_version: 8.9 }, 'u1'));
    expect(result.current.profile?.avatar_version).toBe(8);
  });
});

describe('browser sign-in targets', () => {
  it('sends links and Google back to this page, touching no desktop record', async () => {
    const assign = vi.fn();
    vi.stubGlobal('location', { ...window.location, origin: 'https://app.example.test', assign });
    fake().auth.signInWithOAuth.mockResolvedValueOnce({
      data: { provider: 'google', url: 'https://api.example.test/auth/v1/authorize?provider=google' },
      error: null,
    });
    const { result } = renderHook(() => useAuth(), { wrapper });
    await act(async () => {
      await result.current.signInWithMagicLink('a@b.test');
      await result.current.requestPasswordRecovery('a@b.test');
      await result.current.signInWithGoogle();
    });
    expect(fake().auth.signInWithOtp).toHaveBeenCalledWith({
      email: 'a@b.test',
      options: { emailRedirectTo: 'https://app.example.test' },
    });
    expect(fake().auth.resetPasswordForEmail).toHaveBeenCalledWith('a@b.test', {
      redirectTo: 'https://app.example.test/reset-password',
    });
    expect(fake().auth.signInWithOAuth).toHaveBeenCalledWith({
      provider: 'google',
      options: {
        redirectTo: 'https://app.example.test/',
        queryParams: { prompt: 'select_account' },
        skipBrowserRedirect: true,
      },
    });
    expect(assign).toHaveBeenCalledWith('https://api.example.test/auth/v1/authorize?provider=google');
    expect(window.localStorage.getItem(PENDING_KEY)).toBeNull();
    expect(result.current.desktopAuthStatus.phase).toBe('idle');
    vi.unstubAllGlobals();
  });
});

describe('desktop sign-in attempts', () => {
  beforeEach(() => {
    h.desktop = true;
  });

  it('opens a checked Google address in the system browser and waits', async () => {
    const url = 'https://api.example.test/auth/v1/authorize?provider=google';
    fake().auth.signInWithOAuth.mockResolvedValueOnce({ data: { provider: 'google', url }, error: null });
    const { result } = renderHook(() => useAuth(), { wrapper });
    await act(async () => {
      await result.current.signInWithGoogle();
    });
    expect(fake().auth.signInWithOAuth).toHaveBeenCalledWith(
      expect.objectContaining({
        options: expect.objectContaining({ redirectTo: 'https://www.example.test/desktop-auth/callback' }),
      }),
    );
    expect(h.invoke).toHaveBeenCalledWith('open_url', { url });
    expect(readPending()?.intent).toBe('oauth');
    expect(result.current.desktopAuthStatus).toEqual({ phase: 'waiting', intent: 'oauth', reason: null });
  });

  it.each([
    ['a foreign address', 'https://evil.example/auth/v1/authorize', null, 'EXTERNAL_AUTH_URL_NOT_ALLOWED'],
    ['a wrong path', 'https://api.example.test/elsewhere', null, 'EXTERNAL_AUTH_PATH_NOT_ALLOWED'],
    ['a browser failure', 'https://api.example.test/auth/v1/authorize', 'no browser', 'no browser'],
    ['a silent browser failure', 'https://api.example.test/auth/v1/authorize', '', 'EXTERNAL_BROWSER_FAILED'],
  ])('drops the attempt after %s', async (_name, url, browserError, reason) => {
    fake().auth.signInWithOAuth.mockResolvedValueOnce({ data: { provider: 'google', url }, error: null });
    if (browserError !== null) h.invoke = vi.fn(async () => Promise.reject(browserError));
    const { result } = renderHook(() => useAuth(), { wrapper });
    await act(async () => {
      await result.current.signInWithGoogle();
    });
    expect(readPending()).toBeNull();
    expect(result.current.desktopAuthStatus).toEqual({ phase: 'error', intent: 'oauth', reason });
  });

  it('sends e-mail links to the deep link and remembers the attempt', async () => {
    const { result } = renderHook(() => useAuth(), { wrapper });
    await act(async () => {
      await result.current.requestPasswordRecovery('a@b.test');
    });
    expect(fake().auth.resetPasswordForEmail).toHaveBeenCalledWith('a@b.test', { redirectTo: 'veltumo://auth/callback' });
    expect(readPending()?.intent).toBe('password-recovery');
    expect(result.current.desktopAuthStatus.phase).toBe('waiting');

    fake().auth.signInWithOtp.mockResolvedValueOnce({ data: {}, error: { message: 'Email rate limit exceeded' } } as never);
    await act(async () => {
      await result.current.signInWithMagicLink('a@b.test');
    });
    expect(readPending()).toBeNull();
    expect(result.current.desktopAuthStatus).toEqual({
      phase: 'error',
      intent: 'magic-link',
      reason: 'Email rate limit exceeded',
    });
  });

  it('completes a deep link and reports it in the status; signing in resets the status', async () => {
    const { result } = renderHook(() => useAuth(), { wrapper });
    await act(async () => {
      await result.current.signInWithMagicLink('a@b.test');
    });
    const session = fakeSession(fakeUser('u1'));
    fake().auth.exchangeCodeForSession.mockResolvedValueOnce({ data: { session, user: session.user }, error: null } as never);
    await act(async () => {
      await result.current.handleDesktopAuthCallback('veltumo://auth/callback?code=abcdefgh12&type=magiclink');
    });
    expect(result.current.desktopAuthStatus).toEqual({ phase: 'success', intent: 'magic-link', reason: null });
    act(() => fake().emit('SIGNED_IN', session));
    expect(result.current.desktopAuthStatus.phase).toBe('idle');

    await act(async () => {
      await result.current.handleDesktopAuthCallback('veltumo://auth/callback?code=short');
    });
    expect(result.current.desktopAuthStatus).toEqual({ phase: 'error', intent: null, reason: 'INVALID_CODE' });
  });

  it('leaves the status as it was when an already handled link arrives again', async () => {
    const { result } = renderHook(() => useAuth(), { wrapper });
    await act(async () => {
      await result.current.signInWithMagicLink('a@b.test');
    });
    const link = 'veltumo://auth/callback?code=abcdefgh12&type=magiclink';
    const session = fakeSession(fakeUser('u1'));
    fake().auth.exchangeCodeForSession.mockResolvedValueOnce({ data: { session, user: session.user }, error: null } as never);
    await act(async () => {
      await result.current.handleDesktopAuthCallback(link);
    });
    await act(async () => {
      await result.current.requestPasswordRecovery('a@b.test');
    });
    const waiting = { phase: 'waiting', intent: 'password-recovery', reason: null };
    expect(result.current.desktopAuthStatus).toEqual(waiting);

    await act(async () => {
      await result.current.handleDesktopAuthCallback(link);
    });
    expect(result.current.desktopAuthStatus).toEqual(waiting);
    expect(fake().auth.exchangeCodeForSession).toHaveBeenCalledTimes(1);
  });
});
