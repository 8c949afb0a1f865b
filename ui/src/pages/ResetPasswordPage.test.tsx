import { act, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBackend, fakeSession, fakeUser } from '../../test/fakeBackend';
import { location, renderAt } from '../../test/renderApp';

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof createFakeBackend> | null }));
vi.mock('../data/supabaseClient', () => ({
  supabase: () => backend.current!.client,
  runtimeConfig: () => ({ backendUrl: 'http://127.0.0.1:1', anonKey: 'k', avatarBaseUrl: null }),
}));

import ResetPasswordPage from './ResetPasswordPage';

const fake = () => backend.current!;

beforeEach(() => {
  backend.current = createFakeBackend();
});
afterEach(() => vi.useRealTimers());

function show(signedIn = true) {
  renderAt(
    '/reset-password',
    <Routes>
      <Route path="/reset-password" element={<ResetPasswordPage />} />
      <Route path="/login" element={<p>login</p>} />
    </Routes>,
  );
  act(() => fake().emit('INITIAL_SESSION', signedIn ? fakeSession(fakeUser('u1')) : null));
}

async function submit(password: string, confirmation: string) {
  await userEvent.type(screen.getByLabelText('New password'), password);
  await userEvent.type(screen.getByLabelText('Confirm password'), confirmation);
  await userEvent.click(screen.getByRole('button', { name: 'Update password' }));
}

describe('new-password page', () => {
  it.each([
    ['123456789', '123456789', 'Password must be at least 10 characters.'],
    ['0123456789', '0123456780', 'Passwords do not match.'],
  ])('refuses %s / %s before sending', async (password, confirmation, message) => {
    show();
    await submit(password, confirmation);
    expect(screen.getByRole('alert')).toHaveTextContent(message);
    expect(fake().auth.updateUser).not.toHaveBeenCalled();
  });

  it.each([
    ['the backend reports no session', true],
    ['the page holds no session at all', false],
  ])('shows the expired-link text when %s', async (_case, signedIn) => {
    fake().auth.updateUser.mockResolvedValueOnce({ data: { user: null }, error: { message: 'Auth session missing!' } } as never);
    show(signedIn);
    await submit('0123456789', '0123456789');
    expect(await screen.findByRole('alert')).toHaveTextContent('This reset link is invalid or has expired.');
  });

  it('confirms, locks the form and goes to sign-in after 2 s', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    show();
    await submit('0123456789', '0123456789');
    expect(fake().auth.updateUser).toHaveBeenCalledWith({ password: '0123456789' });
    expect(await screen.findByRole('status')).toHaveTextContent('Password updated');
    expect(screen.getByRole('button', { name: 'Redirecting…' })).toBeDisabled();
    expect(screen.getByLabelText('New password')).toBeDisabled();
    act(() => vi.advanceTimersByTime(1_900));
    expect(location.current).toBe('/reset-password');
    act(() => vi.advanceTimersByTime(200));
    expect(location.current).toBe('/login');
  });
});
