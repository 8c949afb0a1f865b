import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../contexts/LanguageContext';
import type { UpdaterProgress, UpdaterRelease } from '../commands';
import { isUpdaterEnabled, UpdaterServiceProvider, useDesktopUpdater } from './DesktopUpdaterProvider';

vi.mock('../../entry/runtimeKind', () => ({
  isDesktop: () => true,
  isWeb: () => false,
  runtimeKind: () => 'desktop',
}));

const HOUR = 3_600_000;
let clock = 1_800_000_000_000;
const environment = { now: () => clock, storage: () => window.localStorage };

type Handler = (args: Record<string, unknown>) => unknown;

/** The host object the bridge talks to: scripted answers, a call log and event delivery. */
function installHost(handlers: Record<string, Handler>) {
  const calls: string[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  window.__VELTUMO__ = {
    runtime: 'desktop',
    async invoke(command, args = {}) {
      calls.push(args.handle === undefined ? command : `${command} ${String(args.handle)}`);
      const handler = handlers[command];
      if (!handler) throw `unknown command "${command}"`;
      return handler(args);
    },
    async listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
  };
  const emit = (payload: UpdaterProgress) =>
    act(() => listeners.get('veltumo://updater-progress')?.forEach((listener) => listener(payload)));
  return { calls, emit };
}

function release(handle: number, version = '0.7.0'): UpdaterRelease {
  return { handle, version, currentVersion: '0.6.14', notes: 'Faster timer\nNew themes', pubDate: null };
}

/** A promise the test settles by hand. */
function deferred<T = null>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function Probe() {
  const updater = useDesktopUpdater();
  return (
    <div>
      <p data-testid="state">{`${updater.checkState} ${updater.installState} ${updater.availableVersion ?? '-'}`}</p>
      <p data-testid="version">{updater.currentVersion ?? '—'}</p>
      <button onClick={() => void updater.checkManually()}>check</button>
    </div>
  );
}

function renderService(userId: string | null) {
  const tree = (id: string | null): ReactNode => (
    <LanguageProvider>
      <UpdaterServiceProvider userId={id} enabled environment={environment}>
        <Probe />
      </UpdaterServiceProvider>
    </LanguageProvider>
  );
  const view = render(tree(userId));
  return { ...view, switchUser: (id: string | null) => view.rerender(tree(id)) };
}

const stateText = () => screen.getByTestId('state').textContent;
const lastCheck = (userId: string) => window.localStorage.getItem(`veltumo:desktop-updater:last-check:${userId}`);

beforeEach(() => {
  window.localStorage.clear();
  window.localStorage.setItem('deep-work-language', 'en');
  clock = 1_800_000_000_000;
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  cleanup(); // unmounting releases the kept update through the host, so it goes first
  delete window.__VELTUMO__;
  vi.restoreAllMocks();
});

describe('isUpdaterEnabled', () => {
  it.each([
    [true, 'internal', true],
    [true, 'stable', false],
    [true, null, false],
    [false, 'internal', false],
  ])('desktop %s, channel %s → %s', (desktop, channel, enabled) => {
    expect(isUpdaterEnabled(desktop, channel)).toBe(enabled);
  });
});

describe('the automatic check', () => {
  it('offers a found update in the dialog; LATER releases it and postpones the next offer by 72 hours', async () => {
    const host = installHost({
      get_app_version: () => '0.6.14',
      updater_check: () => release(7),
      updater_release: () => null,
    });
    const first = renderService('user-a');

    expect(await screen.findByRole('dialog', { name: "[ WHAT'S NEW IN VELTUMO ]" })).toBeInTheDocument();
    expect(screen.getByText('Veltumo Desktop 0.7.0')).toBeInTheDocument();
    expect(screen.getByText(/Faster timer/).textContent).toBe('Faster timer\nNew themes');
    expect(stateText()).toBe('update-available idle 0.7.0');
    expect(screen.getByTestId('version').textContent).toBe('0.6.14');
    expect(lastCheck('user-a')).toBe(String(clock));

    clock += HOUR;
    fireEvent.click(screen.getByRole('button', { name: 'LATER' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(stateText()).toBe('idle idle -');
    expect(lastCheck('user-a')).toBe(String(clock));
    await waitFor(() => expect(host.calls).toContain('updater_release 7'));

    // Restarting at once: the stored time says not yet, so nothing is checked or offered.
    first.unmount();
    host.calls.length = 0;
    renderService('user-a');
    await new Promise((r) => setTimeout(r, 20));
    expect(host.calls).not.toContain('updater_check');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('gives each user their own rhythm, and releases an answer that arrives for a previous user', async () => {
    window.localStorage.setItem('veltumo:desktop-updater:last-check:user-a', String(clock - 71 * HOUR));
    window.localStorage.setItem('veltumo:desktop-updater:last-check:user-b', String(clock - 72 * HOUR));
    const answer = deferred<UpdaterRelease>();
    const host = installHost({
      get_app_version: () => '0.6.14',
      updater_check: () => answer.promise,
      updater_release: () => null,
    });

    const view = renderService('user-a');
    await new Promise((r) => setTimeout(r, 20));
    expect(host.calls).not.toContain('updater_check');

    view.switchUser('user-b');
    await waitFor(() => expect(host.calls).toContain('updater_check'));
    view.switchUser(null);
    answer.resolve(release(9));
    await waitFor(() => expect(host.calls).toContain('updater_release 9'));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(stateText()).toBe('idle idle -');
  });

  it('fails silently: only the console hears of it', async () => {
    installHost({ get_app_version: () => '0.6.14', updater_check: () => Promise.reject('timed out') });
    renderService('user-a');
    await waitFor(() => expect(console.error).toHaveBeenCalledWith('[updater] startup check failed', 'timed out'));
    expect(stateText()).toBe('idle idle -');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('the manual check', () => {
  it('keeps a new offer without opening the dialog, and forgets it when nothing newer is found', async () => {
    window.localStorage.setItem('veltumo:desktop-updater:last-check:user-a', String(clock));
    const answers: (UpdaterRelease | null)[] = [release(3, '0.7.0'), release(4, '0.7.1'), null];
    const host = installHost({
      get_app_version: () => '0.6.14',
      updater_check: () => answers.shift() ?? null,
      updater_release: () => null,
    });
    renderService('user-a');

    for (const expected of ['update-available idle 0.7.0', 'update-available idle 0.7.1', 'up-to-date idle -']) {
      fireEvent.click(screen.getByRole('button', { name: 'check' }));
      await waitFor(() => expect(stateText()).toBe(expected));
    }
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    const released = host.calls.filter((c) => c.startsWith('updater_release'));
    expect(released).toEqual(['updater_release 3', 'updater_release 4']);
  });

  it.each([
    ['updater not configured', 'unavailable idle -'],
    ['updater not configured: the release endpoint must be https', 'unavailable idle -'],
    ['the update check failed: timed out', 'error idle -'],
  ])('a failed check "%s" ends in %s', async (failure, expected) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    window.localStorage.setItem('veltumo:desktop-updater:last-check:user-a', String(clock));
    installHost({ get_app_version: () => '0.6.14', updater_check: () => Promise.reject(failure) });
    renderService('user-a');
    fireEvent.click(screen.getByRole('button', { name: 'check' }));
    await waitFor(() => expect(stateText()).toBe(expected));
  });
});

describe('installing', () => {
  it('shows the download percent, held at 99 until Finished, then prepares the host and installs', async () => {
    const download = deferred();
    const host = installHost({
      get_app_version: () => '0.6.14',
      updater_check: () => release(5),
      updater_download: () => download.promise,
      prepare_for_update: () => null,
      updater_install: () => new Promise(() => {}), // the process ends here
    });
    renderService('user-a');
    fireEvent.click(await screen.findByRole('button', { name: 'UPDATE NOW' }));
    await waitFor(() => expect(host.calls).toContain('updater_download 5'));
    const status = () => screen.getByRole('status').textContent;
    const bar = () => (screen.getByRole('progressbar').firstElementChild as HTMLElement).style.width;

    expect(status()).toBe('Downloading update 0%');
    host.emit({ handle: 5, event: 'Started', contentLength: 2000 });
    host.emit({ handle: 5, event: 'Progress', chunkLength: 500 });
    host.emit({ handle: 6, event: 'Progress', chunkLength: 1500 }); // another handle: ignored
    expect([status(), bar()]).toEqual(['Downloading update 25%', '25%']);
    host.emit({ handle: 5, event: 'Progress', chunkLength: 1500 });
    expect(status()).toBe('Downloading update 99%');
    expect(screen.getByRole('button', { name: 'LATER' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'UPDATE NOW' })).toBeDisabled();
    host.emit({ handle: 5, event: 'Finished' });
    expect(status()).toBe('Downloading update 100%');

    download.resolve(null);
    await waitFor(() => expect(status()).toBe('Installing and restarting'));
    await waitFor(() =>
      expect(host.calls.slice(-3)).toEqual(['updater_download 5', 'prepare_for_update', 'updater_install 5']),
    );
    expect(host.calls).not.toContain('restore_after_update_failure');
  });

  it('without a content length shows a full bar and no percent until Finished', async () => {
    const host = installHost({
      get_app_version: () => '0.6.14',
      updater_check: () => release(5),
      updater_download: () => new Promise(() => {}),
    });
    renderService('user-a');
    fireEvent.click(await screen.findByRole('button', { name: 'UPDATE NOW' }));
    await waitFor(() => expect(host.calls).toContain('updater_download 5'));
    host.emit({ handle: 5, event: 'Started', contentLength: null });
    host.emit({ handle: 5, event: 'Progress', chunkLength: 4096 });
    expect(screen.getByRole('status').textContent).toBe('Downloading update');
    expect((screen.getByRole('progressbar').firstElementChild as HTMLElement).style.width).toBe('100%');
  });

  it.each([
    ['the download fails', 'updater_download', ['updater_download 5']],
    ['preparing the host fails', 'prepare_for_update', ['updater_download 5', 'prepare_for_update']],
    [
      'installing fails after the host was prepared',
      'updater_install',
      ['updater_download 5', 'prepare_for_update', 'updater_install 5', 'restore_after_update_failure'],
    ],
  ])('%s: the host is restored only if it was prepared; the offer stays for a retry', async (_, failing, expected) => {
    const handlers: Record<string, Handler> = {
      get_app_version: () => '0.6.14',
      updater_check: () => release(5),
      updater_download: () => null,
      prepare_for_update: () => null,
      updater_install: () => null,
      restore_after_update_failure: () => null,
    };
    handlers[failing] = () => Promise.reject('update signature is invalid');
    const host = installHost(handlers);
    renderService('user-a');
    fireEvent.click(await screen.findByRole('button', { name: 'UPDATE NOW' }));

    expect(await screen.findByRole('alert')).toHaveTextContent(
      'The update could not be installed. Veltumo will keep running normally; try again later.',
    );
    expect(host.calls.filter((c) => !c.startsWith('get_app_version') && c !== 'updater_check')).toEqual(expected);
    expect(stateText()).toBe('update-available error 0.7.0');
    expect(console.error).toHaveBeenCalledWith('[updater] update failed', 'update signature is invalid');

    host.calls.length = 0;
    handlers[failing] = () => null;
    fireEvent.click(screen.getByRole('button', { name: 'TRY AGAIN' }));
    await waitFor(() => expect(host.calls).toContain('updater_install 5'));
  });
});
