import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBackend } from '../../test/fakeBackend';
import { location, renderAt } from '../../test/renderApp';

const backend = vi.hoisted(() => ({
  current: null as ReturnType<typeof createFakeBackend> | null,
  google: true as boolean | null,
  desktop: false,
}));
vi.mock('../data/supabaseClient', () => ({
  supabase: () => backend.current!.client,
  runtimeConfig: () => ({ backendUrl: 'http://127.0.0.1:1', anonKey: 'k', avatarBaseUrl: null }),
}));
vi.mock('../data/authProviders', () => ({
  fetchAuthProviders: async () =>
    backend.google === null
      ? { data: null, error: { message: 'Failed to fetch' } }
      : { data: { google: backend.google }, error: null },
}));
vi.mock('../entry/runtimeKind', () => ({
  isDesktop: () => backend.desktop,
  runtimeKind: () => (backend.desktop ? 'desktop' : 'web'),
}));

import { SignInScreen } from './SignInScreen';

const fake = () => backend.current!;

beforeEach(() => {
  backend.current = createFakeBackend();
  backend.google = true;
  backend.desktop = false;
});

function show(address = '/login') {
  renderAt(address, <SignInScreen />);
  act(() => fake().emit('INITIAL_SESSION', null));
}

async function fill(label: string, value: string) {
  await userEvent.type(screen.getByLabelText(label), value);
}

describe('sign-in screen', () => {
  it('signs in with a password and maps a backend error to its text', async () => {
    fake().auth.signInWithPassword.mockResolvedValueOnce({
      data: { user: null, session: null },
      error: { message: 'Invalid login credentials' },
    } as never);
    show();
    await fill('Email', ' ana@example.test ');
    await fill('Password', 'secret-pass');
    await userEvent.click(screen.getByRole('button', { name: 'Sign in to Veltumo' }));
    expect(fake().auth.signInWithPassword).toHaveBeenCalledWith({ email: 'ana@example.test', password: 'secret-pass' });
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Incorrect email or password. Check your details and try again.',
    );
    expect(screen.getByLabelText('Email')).toHaveValue('ana@example.test');
    expect(screen.getByLabelText('Password')).toHaveValue('secret-pass');
  });

  it('opens in sign-up with ?mode=signup and sends the display name as metadata', async () => {
    show('/login?mode=signup');
    expect(screen.getByRole('heading', { name: 'Create account' })).toBeInTheDocument();
    await fill('Display name', ' Ana ');
    await fill('Email', 'ana@example.test');
    await fill('Password', '0123456789');
    await userEvent.click(screen.getByRole('button', { name: 'Create a free account' }));
    expect(fake().auth.signUp).toHaveBeenCalledWith({
      email: 'ana@example.test',
      password: '0123456789',
      options: { data: { display_name: 'Ana' } },
    });
    expect(await screen.findByRole('status')).toHaveTextContent(
      'Your account was created. Confirm your email to get started.',
    );
  });

  it('refuses a sign-up password under 10 characters with its own message, not the browser bubble', async () => {
    show('/login?mode=signup');
    await fill('Display name', 'Ana');
    await fill('Email', 'ana@example.test');
    await fill('Password', '012345678');
    expect(screen.getByLabelText('Password')).not.toHaveAttribute('minlength');
    await userEvent.click(screen.getByRole('button', { name: 'Create a free account' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Password must be at least 10 characters.');
    expect(fake().auth.signUp).not.toHaveBeenCalled();
  });

  it('switches modes, clearing the message, and sends an access link without a password field', async () => {
    fake().auth.signInWithPassword.mockResolvedValueOnce({ data: {}, error: { message: 'weird failure' } } as never);
    show();
    await fill('Email', 'a@b.test');
    await fill('Password', 'whatever12');
    await userEvent.click(screen.getByRole('button', { name: 'Sign in to Veltumo' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('weird failure');
    await userEvent.click(screen.getByRole('button', { name: 'Sign in without a password' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByLabelText('Password')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Sign in without a password.' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Send access link' }));
    expect(fake().auth.signInWithOtp).toHaveBeenCalledTimes(1);
    expect(await screen.findByRole('status')).toHaveTextContent('We sent an access link to your email.');
  });

  it('requests a reset link from the recovery view and goes back', async () => {
    show();
    await userEvent.click(screen.getByRole('button', { name: 'Forgot your password?' }));
    expect(screen.getByRole('heading', { name: 'Recover access to your account.' })).toBeInTheDocument();
    await fill('Email', 'a@b.test');
    await userEvent.click(screen.getByRole('button', { name: 'Send reset link' }));
    expect(fake().auth.resetPasswordForEmail).toHaveBeenCalledWith('a@b.test', expect.anything());
    expect(await screen.findByRole('status')).toHaveTextContent('We sent the reset link.');
    await userEvent.click(screen.getByRole('button', { name: 'Back to sign in' }));
    expect(screen.getByRole('heading', { name: 'Sign in' })).toBeInTheDocument();
  });

  it('disables every control while a request runs', async () => {
    let finish: (v: unknown) => void = () => {};
    fake().auth.signInWithPassword.mockImplementationOnce(() => new Promise((r) => (finish = r)) as never);
    show();
    await fill('Email', 'a@b.test');
    await fill('Password', 'whatever12');
    await userEvent.click(screen.getByRole('button', { name: 'Sign in to Veltumo' }));
    for (const button of screen.getAllByRole('button')) expect(button).toBeDisabled();
    expect(screen.getByLabelText('Email')).toBeDisabled();
    await act(async () => finish({ data: {}, error: null }));
    expect(screen.getByRole('button', { name: 'Continue with Google' })).toBeEnabled();
  });

  it('shows a Google failure', async () => {
    fake().auth.signInWithOAuth.mockRejectedValueOnce(new Error('offline'));
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Continue with Google' }));
    expect(await screen.findByRole('alert')).toHaveTextContent("Couldn't sign in with Google. Try again.");
  });

  it.each([
    ['switched off', false],
    ['unknown because the settings could not be read', null],
  ])('offers no Google sign-in when the server has it %s', async (_case, google) => {
    backend.google = google;
    show();
    expect(await screen.findByRole('button', { name: 'Sign in to Veltumo' })).toBeInTheDocument();
    await act(async () => {});
    expect(screen.queryByRole('button', { name: 'Continue with Google' })).toBeNull();
    expect(screen.queryByText('or')).toBeNull();
  });

  it('drops a failed desktop attempt when the user switches to another way of signing in', async () => {
    backend.desktop = true;
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Continue with Google' }));
    expect(await screen.findByRole('alert')).toHaveTextContent("Couldn't sign in with Google. Try again.");
    await userEvent.click(screen.getByRole('button', { name: 'Sign in without a password' }));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('reports a provider error from the address and cleans the address', async () => {
    show('/login?error=access_denied#error_description=nope');
    expect(await screen.findByRole('alert')).toHaveTextContent("Couldn't sign in with Google. Try again.");
    await waitFor(() => expect(location.current).toBe('/login'));
  });
});
