import { afterEach, describe, expect, it, vi } from 'vitest';

const runtime = vi.hoisted(() => ({ desktop: false }));
vi.mock('../entry/runtimeKind', () => ({ isDesktop: () => runtime.desktop }));

import { BRIDGE_UNAVAILABLE, invoke, listen } from './bridge';

function installHost(invokeImpl: (command: string, args: unknown) => Promise<unknown>) {
  const unlisten = vi.fn();
  const host = {
    runtime: 'desktop' as const,
    invoke: vi.fn(invokeImpl),
    listen: vi.fn(async () => unlisten),
  };
  window.__VELTUMO__ = host;
  return { host, unlisten };
}

afterEach(() => {
  delete window.__VELTUMO__;
  runtime.desktop = false;
});

describe('desktop invoke', () => {
  it('resolves to null outside the desktop without calling the host', async () => {
    const { host } = installHost(async () => 'never');
    await expect(invoke('show_main_window')).resolves.toBeNull();
    await expect(listen('veltumo://tray-command', () => {})).resolves.toEqual(expect.any(Function));
    expect(host.invoke).not.toHaveBeenCalled();
    expect(host.listen).not.toHaveBeenCalled();
  });

  it('passes named arguments and the answer through on the desktop', async () => {
    runtime.desktop = true;
    const { host } = installHost(async () => true);
    await expect(invoke('set_launch_at_startup', { enabled: true })).resolves.toBe(true);
    expect(host.invoke).toHaveBeenCalledWith('set_launch_at_startup', { enabled: true });
    await invoke('show_mini_timer');
    expect(host.invoke).toHaveBeenLastCalledWith('show_mini_timer', {});
  });

  it.each([
    ['a plain string', 'mini timer state unavailable', 'mini timer state unavailable'],
    ['an Error', new Error('tray unavailable'), 'tray unavailable'],
  ])('rejects with the plain error text when the host rejects with %s', async (_n, reason, text) => {
    runtime.desktop = true;
    installHost(async () => Promise.reject(reason));
    await expect(invoke('hide_mini_timer', { manual: true })).rejects.toBe(text);
  });

  it('rejects when the desktop edition runs without the host object', async () => {
    runtime.desktop = true;
    await expect(invoke('show_main_window')).rejects.toBe(BRIDGE_UNAVAILABLE);
  });

  it('hands event payloads to the handler and returns the host unlisten function', async () => {
    runtime.desktop = true;
    const { host, unlisten } = installHost(async () => null);
    const seen: string[] = [];
    const stop = await listen('veltumo://tray-command', (payload) => seen.push(payload));
    const registered = host.listen.mock.calls[0] as unknown as [string, (p: unknown) => void];
    expect(registered[0]).toBe('veltumo://tray-command');
    registered[1]('pause');
    expect(seen).toEqual(['pause']);
    stop();
    expect(unlisten).toHaveBeenCalledTimes(1);
  });
});
