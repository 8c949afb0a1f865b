import { act, render, waitFor } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CallbackOutcome } from './desktopCallback';

const h = vi.hoisted(() => ({
  handle: null as unknown as ReturnType<typeof vi.fn>,
  reportError: null as unknown as ReturnType<typeof vi.fn>,
  deliver: null as ((urls: string[]) => void) | null,
  launchUrls: [] as string[],
  listenFails: false,
}));
vi.mock('./AuthContext', () => ({
  useAuth: () => ({ handleDesktopAuthCallback: h.handle, reportDesktopAuthBridgeError: h.reportError }),
}));
vi.mock('../../desktop/bridge', () => ({
  listen: async (_event: string, handler: (urls: string[]) => void) => {
    if (h.listenFails) throw 'deep links unavailable';
    h.deliver = handler;
    return () => {};
  },
  invoke: async () => h.launchUrls,
}));

import { DesktopDeepLinkListener, destinationAfterCallback } from './DesktopDeepLinkListener';

const where = { current: '' };
function Probe() {
  where.current = useLocation().pathname;
  return null;
}

function mount() {
  render(
    <MemoryRouter initialEntries={['/login']}>
      <DesktopDeepLinkListener />
      <Probe />
    </MemoryRouter>,
  );
}

beforeEach(() => {
  h.handle = vi.fn();
  h.reportError = vi.fn();
  h.deliver = null;
  h.launchUrls = [];
  h.listenFails = false;
});

describe('deep-link listener', () => {
  it.each([
    [{ kind: 'success', intent: 'password-recovery', session: {} }, '/reset-password'],
    [{ kind: 'success', intent: 'oauth', session: {} }, '/app'],
    [{ kind: 'success', intent: 'magic-link', session: {} }, '/app'],
    [{ kind: 'rejected', reason: 'STALE_CALLBACK' }, '/login'],
    [{ kind: 'error', intent: 'oauth', reason: 'x', description: null }, '/login'],
    [{ kind: 'duplicate', intent: 'oauth' }, null],
  ])('after %j goes to %s', (outcome, target) => {
    expect(destinationAfterCallback(outcome as CallbackOutcome)).toBe(target);
  });

  it('handles launch URLs and delivered URLs one at a time, in arrival order', async () => {
    const order: string[] = [];
    let release: () => void = () => {};
    h.launchUrls = ['veltumo://auth/callback?code=first-code'];
    h.handle.mockImplementation(async (url: string) => {
      order.push(`start ${url}`);
      if (url.endsWith('first-code')) await new Promise<void>((r) => (release = r));
      order.push(`end ${url}`);
      return { kind: 'success', intent: 'oauth', session: {} };
    });
    mount();
    await waitFor(() => expect(order).toEqual(['start veltumo://auth/callback?code=first-code']));
    act(() => h.deliver!(['veltumo://auth/callback?code=second-code']));
    await new Promise((r) => setTimeout(r, 10));
    expect(order).toHaveLength(1);
    await act(async () => release());
    await waitFor(() => expect(order).toHaveLength(4));
    expect(order[2]).toBe('start veltumo://auth/callback?code=second-code');
    expect(where.current).toBe('/app');
  });

  it('a failing callback does not stop the next one', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    h.handle
      .mockRejectedValueOnce(new Error('boom'))
      .mockResolvedValueOnce({ kind: 'success', intent: 'password-recovery', session: {} });
    h.launchUrls = ['veltumo://auth/callback?code=aaaaaaaa', 'veltumo://auth/callback?code=bbbbbbbb'];
    mount();
    await waitFor(() => expect(where.current).toBe('/reset-password'));
    expect(h.handle).toHaveBeenCalledTimes(2);
  });

  it('reports a deep-link service that cannot be set up', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    h.listenFails = true;
    mount();
    await waitFor(() => expect(h.reportError).toHaveBeenCalledTimes(1));
  });
});
