import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBackend, fakeSession, fakeUser } from '../../../test/fakeBackend';
import { renderAt } from '../../../test/renderApp';

const h = vi.hoisted(() => ({ backend: null as ReturnType<typeof createFakeBackend> | null }));
vi.mock('../../data/supabaseClient', () => ({
  supabase: () => h.backend!.client,
  runtimeConfig: () => ({ backendUrl: 'http://127.0.0.1:1', anonKey: 'k', avatarBaseUrl: 'https://cdn.example.test' }),
}));
vi.mock('./photo', async (original) => ({
  ...(await original<typeof import('./photo')>()),
  decodeImage: vi.fn(async () => ({ width: 400, height: 300 })),
  encodeCrop: vi.fn(async () => ({ blob: new Blob(['webp'], { type: 'image/webp' }), error: null })),
}));

import AccountDialog from './AccountDialog';
import { encodeCrop } from './photo';

const fake = () => h.backend!;

function profile(extra = {}) {
  return { id: 'u1', display_name: 'Ana Souza', daily_target_minutes: 240, goal_config: null, has_avatar: false, avatar_version: 0, ...extra };
}

beforeEach(() => {
  h.backend = createFakeBackend();
  fake().tables.profiles = () => ({ data: profile(), error: null });
});

async function show(user = fakeUser('u1')) {
  const onClose = vi.fn();
  renderAt('/app', <AccountDialog onClose={onClose} />);
  act(() => fake().emit('INITIAL_SESSION', fakeSession(user)));
  await screen.findAllByText('Ana Souza');
  return onClose;
}

function choose(file: File) {
  fireEvent.change(screen.getByTestId('avatar-file'), { target: { files: [file] } });
}

describe('account dialog', () => {
  it('shows the profile with the default avatar and read-only tiles', async () => {
    await show();
    expect(screen.getByRole('dialog', { name: '[ ACCOUNT ]' })).toBeInTheDocument();
    expect(screen.getByText('Default profile avatar')).toBeInTheDocument();
    expect(screen.getByText('u1@example.test')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Remove image' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Upload image' })).toBeEnabled();
  });

  it.each([
    ['a GIF', ['x'], 'image/gif', 'Use a JPG, PNG, or WebP image.'],
    ['an empty PNG', [], 'image/png', 'This image is empty or invalid.'],
  ])('refuses %s before cropping', async (_name, bytes, type, message) => {
    await show();
    choose(new File(bytes, 'picked', { type }));
    expect(screen.getByRole('alert')).toHaveTextContent(message);
    expect(screen.queryByRole('dialog', { name: '[ CROP PROFILE PHOTO ]' })).toBeNull();
  });

  it('crops, uploads WebP bytes and shows the new avatar version', async () => {
    fake().client.functions.invoke.mockResolvedValueOnce({ data: { profile: { has_avatar: true, avatar_version: 5 } }, error: null });
    await show();
    choose(new File(['png'], 'me.png', { type: 'image/png' }));
    const crop = await screen.findByRole('dialog', { name: '[ CROP PROFILE PHOTO ]' });
    await userEvent.click(within(crop).getByRole('button', { name: 'Save photo' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: '[ CROP PROFILE PHOTO ]' })).toBeNull());
    const [name, options] = fake().client.functions.invoke.mock.calls[0] as [string, { method: string; body: Blob; headers: Record<string, string> }];
    expect(name).toBe('manage-avatar');
    expect(options.method).toBe('POST');
    expect(options.headers['Content-Type']).toBe('image/webp');
    expect(options.body.type).toBe('image/webp');
    expect(screen.getByRole('status')).toHaveTextContent('Profile photo updated.');
    expect(screen.getByText('Custom profile photo')).toBeInTheDocument();
    const images = document.querySelectorAll('img');
    expect(images[0]?.getAttribute('src')).toBe('https://cdn.example.test/avatars/u1.webp?v=5');
  });

  it('keeps the crop dialog open with a message when the processed image is too large', async () => {
    vi.mocked(encodeCrop).mockResolvedValueOnce({ blob: null, error: 'too-large' });
    await show();
    choose(new File(['png'], 'me.png', { type: 'image/png' }));
    const crop = await screen.findByRole('dialog', { name: '[ CROP PROFILE PHOTO ]' });
    await userEvent.click(within(crop).getByRole('button', { name: 'Save photo' }));
    expect(await within(crop).findByRole('alert')).toHaveTextContent('The processed image is still too large.');
    expect(fake().client.functions.invoke).not.toHaveBeenCalled();
  });

  it('removes the photo through the avatar function', async () => {
    fake().tables.profiles = () => ({ data: profile({ has_avatar: true, avatar_version: 2 }), error: null });
    fake().client.functions.invoke.mockResolvedValueOnce({ data: { profile: { has_avatar: false, avatar_version: 3 } }, error: null });
    await show();
    await userEvent.click(screen.getByRole('button', { name: 'Remove image' }));
    expect(fake().client.functions.invoke).toHaveBeenCalledWith('manage-avatar', { method: 'DELETE' });
    expect(await screen.findByRole('status')).toHaveTextContent('Profile photo removed.');
    expect(screen.getByRole('button', { name: 'Remove image' })).toBeDisabled();
  });

  it('offers no password change to a Google-only account', async () => {
    await show(fakeUser('u1', { app_metadata: { provider: 'google', providers: ['google'] } }));
    expect(screen.getByText('Your account uses Google sign-in. Password changes are managed by Google.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Change' })).toBeNull();
  });

  it('changes the password in its own dialog; Escape closes that dialog only', async () => {
    const onClose = await show();
    await userEvent.click(screen.getByRole('button', { name: 'Change' }));
    const dialog = screen.getByRole('dialog', { name: '[ CHANGE PASSWORD ]' });
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: '[ CHANGE PASSWORD ]' })).toBeNull();
    expect(onClose).not.toHaveBeenCalled();

    await userEvent.click(screen.getByRole('button', { name: 'Change' }));
    const again = screen.getByRole('dialog', { name: '[ CHANGE PASSWORD ]' });
    // Let the dialog take the focus first, as it does on the next frame.
    await act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));
    expect(dialog).not.toBe(again);
    const [first, second] = within(again).getAllByLabelText(/password/i, { selector: 'input' });
    await userEvent.type(first!, 'new-password-1');
    await userEvent.click(within(again).getAllByRole('button', { name: 'Show password' })[0]!);
    expect(first).toHaveAttribute('type', 'text');
    await userEvent.type(second!, 'new-password-1');
    await userEvent.click(within(again).getByRole('button', { name: 'Update password' }));
    expect(fake().auth.updateUser).toHaveBeenCalledWith({ password: 'new-password-1' });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: '[ CHANGE PASSWORD ]' })).toBeNull());
    expect(screen.getByRole('status')).toHaveTextContent('Password updated');
    await userEvent.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
