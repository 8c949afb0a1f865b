import { act, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBackend, fakeSession, fakeUser } from '../../test/fakeBackend';
import { location, renderAt } from '../../test/renderApp';

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof createFakeBackend> | null }));
vi.mock('../data/supabaseClient', () => ({
  supabase: () => backend.current!.client,
  runtimeConfig: () => ({ backendUrl: 'http://127.0.0.1:1', anonKey: 'k', avatarBaseUrl: null }),
}));

import { AppRoutes } from './AppRoutes';

// The home page greets the signed-in user by name.
const HOME_GREETING = /^Good (morning|afternoon|evening), Ana$/;
// The signed-in tree and the reports page are lazy chunks: on a busy machine their first load is slow.
const LAZY_PAGE = { timeout: 15_000 };

function fake() {
  return backend.current!;
}

function profileOf(id: string) {
  return { id, display_name: 'Ana', daily_target_minutes: 240, goal_config: null, has_avatar: false, avatar_version: 0 };
}

beforeEach(() => {
  backend.current = createFakeBackend();
  fake().tables.profiles = () => ({ data: profileOf('u1'), error: null });
});
afterEach(() => vi.restoreAllMocks());

function signIn(id = 'u1', event: 'INITIAL_SESSION' | 'SIGNED_IN' = 'SIGNED_IN') {
  act(() => fake().emit(event, fakeSession(fakeUser(id))));
}

describe('route gate', () => {
  it('shows a spinner until the session is known', () => {
    renderAt('/app', <AppRoutes />);
    expect(screen.getByRole('status', { name: 'Loading…' })).toBeInTheDocument();
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('sends a signed-out visitor to sign in and back to the page afterwards', async () => {
    renderAt('/reports?range=30', <AppRoutes />);
    act(() => fake().emit('INITIAL_SESSION', null));
    await waitFor(() => expect(location.current).toBe('/login?next=%2Freports%3Frange%3D30'));
    expect(screen.getByRole('heading', { name: 'Sign in' })).toBeInTheDocument();

    signIn();
    await waitFor(() => expect(location.current).toBe('/reports?range=30'));
    expect(await screen.findByRole('heading', { name: '[ REPORTS ]' }, LAZY_PAGE)).toBeInTheDocument();
    expect(fake().client.rpc).toHaveBeenCalledWith('ensure_my_user_bootstrap');
  });

  it.each([
    ['/nowhere', '/app'],
    ['/login?next=//evil.example', '/app'],
    ['/login?next=%2Fcycles%3Fid%3D3', '/cycles?id=3'],
    ['/', '/app'],
  ])('signed in, %s leads to %s', async (start, want) => {
    renderAt(start, <AppRoutes />);
    signIn('u1', 'INITIAL_SESSION');
    await waitFor(() => expect(location.current).toBe(want));
  });

  it('keeps query and fragment when the root forwards a recovery link', async () => {
    renderAt('/?lang=pt#access_token=t&type=recovery', <AppRoutes />);
    await waitFor(() => expect(location.current).toBe('/reset-password?lang=pt#access_token=t&type=recovery'));
    expect(await screen.findByRole('heading', { name: 'Recover access to your account.' })).toBeInTheDocument();
  });

  it('holds the application back until the account bootstrap succeeds, with retry and sign-out', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    fake().client.rpc.mockResolvedValueOnce({ data: null, error: { message: 'offline' } });
    renderAt('/app', <AppRoutes />);
    signIn('u1', 'INITIAL_SESSION');
    expect(await screen.findByText('We couldn’t finish preparing your account.')).toBeInTheDocument();
    expect(error).toHaveBeenCalledWith('[bootstrap] Could not initialize account data', expect.anything());
    expect(screen.queryByRole('navigation')).toBeNull();

    await act(async () => screen.getByRole('button', { name: 'Try again' }).click());
    expect(await screen.findByRole('heading', { name: HOME_GREETING }, LAZY_PAGE)).toBeInTheDocument();
    expect(fake().client.rpc).toHaveBeenCalledTimes(2);

    await act(async () => screen.getByRole('button', { name: 'Open account menu' }).click());
    await act(async () => screen.getByRole('menuitem', { name: 'Sign out' }).click());
    expect(fake().auth.signOut).toHaveBeenCalledTimes(1);
    act(() => fake().emit('SIGNED_OUT', null));
    await waitFor(() => expect(location.current).toBe('/login?next=%2Fapp'));
  });

  it('signs out on this device from the bootstrap card when the server cannot be reached', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    fake().client.rpc.mockResolvedValue({ data: null, error: { message: 'Failed to fetch' } });
    fake().auth.signOut.mockImplementation(async (options?: { scope?: string }) => {
      if (options?.scope !== 'local') return { error: { message: 'Failed to fetch', name: 'AuthRetryableFetchError' } };
      fake().emit('SIGNED_OUT', null);
      return { error: null };
    });
    renderAt('/app', <AppRoutes />);
    signIn('u1', 'INITIAL_SESSION');
    const signOut = await screen.findByRole('button', { name: 'Sign out' });
    await act(async () => signOut.click());
    await waitFor(() => expect(location.current).toBe('/login?next=%2Fapp'));
    expect(fake().auth.signOut).toHaveBeenLastCalledWith({ scope: 'local' });
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'You were signed out on this device, but the server-side session could not be ended.',
    );
  });

  it('keeps the user on the bootstrap card and says so when no sign-out works at all', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    fake().client.rpc.mockResolvedValue({ data: null, error: { message: 'Failed to fetch' } });
    fake().auth.signOut.mockResolvedValue({ error: { message: 'storage unavailable' } });
    renderAt('/app', <AppRoutes />);
    signIn('u1', 'INITIAL_SESSION');
    const signOut = await screen.findByRole('button', { name: 'Sign out' });
    await act(async () => signOut.click());
    expect(await screen.findByText("Couldn't sign out. Try again.")).toBeInTheDocument();
    expect(fake().auth.signOut).toHaveBeenCalledTimes(2);
  });

  it('ignores a bootstrap answer that arrives after the user changed', async () => {
    let finishFirst: (value: { data: null; error: null }) => void = () => {};
    fake().client.rpc
      .mockImplementationOnce(() => new Promise((resolve) => (finishFirst = resolve)))
      .mockImplementationOnce(() => new Promise(() => {}));
    renderAt('/app', <AppRoutes />);
    signIn('u1', 'INITIAL_SESSION');
    signIn('u2');
    await act(async () => finishFirst({ data: null, error: null }));
    expect(screen.queryByRole('heading', { name: HOME_GREETING })).toBeNull();
    expect(screen.getByRole('status', { name: 'Loading…' })).toBeInTheDocument();
  });

  it('removes the unscoped keys of earlier versions when a user enters', async () => {
    window.localStorage.setItem('deepwork_timer_state', '{}');
    window.localStorage.setItem('focus_last_category', 'c1');
    window.localStorage.setItem('deep-work-theme', 'forest');
    renderAt('/app', <AppRoutes />);
    signIn('u1', 'INITIAL_SESSION');
    await screen.findByRole('heading', { name: HOME_GREETING }, LAZY_PAGE);
    expect(window.localStorage.getItem('deepwork_timer_state')).toBeNull();
    expect(window.localStorage.getItem('focus_last_category')).toBeNull();
    expect(window.localStorage.getItem('deep-work-theme')).toBe('forest');
  });
});
