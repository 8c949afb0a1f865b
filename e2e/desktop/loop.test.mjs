// The desktop loop in the real host window: once a signed-in user starts a Pomodoro, the UI feeds the
// host, and the host's tray, mini timer and taskbar follow the timer. The tray is read as a desktop
// panel reads it (a StatusNotifierWatcher stand-in on the private session bus and the menu over
// dbusmenu); the mini timer is the real X window; a tray press travels to the page's timer and back.

import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import {
  assertPrivateSession,
  clickAt,
  startHost,
  startServer,
  sleep,
  stopLeavingNothingBehind,
  waitFor,
  xdotool,
} from './harness.mjs';
import { changedPixels, defaultPalette } from './screen.mjs';
import { windowSteps } from './windowSteps.mjs';

const execFileP = promisify(execFile);
const buildDir = resolve(process.env.VELTUMO_BUILD_DIR ?? join(import.meta.dirname, '..', '..', 'build'));
const probe = join(buildDir, 'host', 'tests', 'tray-probe');

let server;
let host;
let watcher;
let watcherLog;
let steps;
let user;
let service;

before(async () => {
  assertPrivateSession();
  if (!existsSync(probe)) throw new Error(`tray-probe not found at ${probe}`);
  const folder = await mkdtemp(join(tmpdir(), 'veltumo-e2e-tray-'));
  watcherLog = join(folder, 'watcher.log');
  watcher = spawn(probe, ['watch', watcherLog], { stdio: 'ignore' });
  watcher.folder = folder;
  await waitFor('the watcher stand-in', () => existsSync(watcherLog) && readFileSync(watcherLog, 'utf8').includes('watching'), {
    timeoutMs: 10_000,
  });
  server = await startServer();
  host = await startHost(server);
  user = await server.createConfirmedUser('loop');
  steps = windowSteps({ host, palette: await defaultPalette() });
});

after(async () => {
  await host?.stop();
  await server?.stop();
  watcher?.kill();
  if (watcher) await rm(watcher.folder, { recursive: true, force: true });
});

/** The tray menu as a panel reads it: one line per item, "!" before a disabled one, "-" for a separator. */
async function trayMenu() {
  const { stdout } = await execFileP(probe, ['menu', service]);
  return stdout.trimEnd().split('\n');
}

/** The first file named `name` under `folder`, or null. */
function findFile(folder, name) {
  for (const entry of readdirSync(folder, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && entry.name === name) return join(entry.parentPath ?? entry.path, entry.name);
  }
  return null;
}

async function miniTimerWindows() {
  const { stdout } = await execFileP('xdotool', ['search', '--onlyvisible', '--name', '^Veltumo Mini Timer$']).catch(
    () => ({ stdout: '' }),
  );
  return stdout.split('\n').filter(Boolean);
}

describe('the desktop loop', () => {
  test('the tray item registers with the desktop and offers no timer actions before a session', async () => {
    const line = await waitFor(
      'the tray item to register',
      () => readFileSync(watcherLog, 'utf8').match(/^registered (\S+) by /m),
      { timeoutMs: 60_000 },
    );
    service = line[1];
    const menu = await trayMenu();
    assert.ok(!menu.some((line) => /Pause|Resume|Skip/.test(line)), menu.join('\n'));
    assert.ok(menu.includes('Open Veltumo') && menu.includes('Quit'), menu.join('\n'));
  });

  test('a Pomodoro started in the window shows in the tray and brings the mini timer up by itself', async () => {
    await steps.signIn(user);
    assert.deepEqual(await miniTimerWindows(), [], 'no mini timer before a session');
    await steps.openTimer();
    await steps.startFocus();

    const menu = await steps.withScreenshot('the running tray menu', () =>
      waitFor('the running summary in the tray', async () => {
        const lines = await trayMenu();
        return lines.includes('Pause') && lines.includes('Skip phase') ? lines : null;
      }),
    );
    // The status follows the clock in 10-second steps.
    assert.match(menu[0], /^!Focus — (49|50):[0-5]0$/, menu.join('\n'));

    const [mini] = await steps.withScreenshot('the mini timer window', () =>
      waitFor('the mini timer window ("Only during focus")', async () => {
        const found = await miniTimerWindows();
        return found.length ? found : null;
      }),
    );
    const { stdout } = await execFileP('xdotool', ['getwindowgeometry', '--shell', mini]);
    const size = Object.fromEntries(stdout.trim().split('\n').map((l) => l.split('=')));
    assert.deepEqual([Number(size.WIDTH), Number(size.HEIGHT)], [360, 110]);

    // The frameless window moves when its top row is dragged.
    const from = { x: Number(size.X) + 60, y: Number(size.Y) + 30 };
    await xdotool('mousemove', '--sync', from.x, from.y);
    await xdotool('mousedown', 1);
    // The page asks the host for the move when the button goes down; the request takes a moment to
    // arrive on a busy machine, and a move that ended before it would leave nothing to follow.
    await sleep(1_500);
    for (let step = 1; step <= 20; step += 1) {
      await xdotool('mousemove', from.x - 15 * step, from.y + 10 * step);
      await sleep(50);
    }
    await xdotool('mouseup', 1);
    const moved = await waitFor('the mini timer to follow the pointer', async () => {
      const { stdout: shell } = await execFileP('xdotool', ['getwindowgeometry', '--shell', mini]);
      const now = Object.fromEntries(shell.trim().split('\n').map((l) => l.split('=')));
      return Number(now.X) < Number(size.X) - 100 ? now : null;
    }, { timeoutMs: 10_000 });
    assert.ok(Number(moved.Y) > Number(size.Y) + 50, JSON.stringify({ before: size, after: moved }));
  });

  test("the tray's Pause pauses the page's timer, which hands the paused summary back", async () => {
    await execFileP(probe, ['click', service, 'Pause']);
    const menu = await waitFor('the paused summary in the tray', async () => {
      const lines = await trayMenu();
      return lines.includes('Resume') && !lines.includes('Pause') ? lines : null;
    });
    assert.match(menu[0], /^!Paused — /, menu.join('\n'));
    const { m } = await steps.waitForView('the session view', (seen) => seen.button !== undefined);
    await steps.waitForClockToStand('the main clock to stand', m, 3_000);
  });

  test("Start minimized switched on in Settings → Desktop reaches the host's preferences file", async () => {
    const file = await waitFor('the host preferences file', () => findFile(host.home, 'desktop-preferences.json'), {
      timeoutMs: 5_000,
    }).catch(() => null);
    const before = file ? JSON.parse(readFileSync(file, 'utf8')) : { startMinimized: false };
    assert.equal(before.startMinimized, false);

    // From the page's top-left corner: six navigation entries, Sounds, then Settings.
    await clickAt(steps.window, { x: 12, y: 12 });
    await xdotool('key', '--delay', 120, ...Array(8).fill('Tab'));
    const behind = await steps.windowImage();
    await xdotool('key', 'Return');
    // The dialog's code loads on first use: wait until it covers the page, then for its first focus.
    await steps.withScreenshot('the settings dialog', () =>
      waitFor('the settings dialog', async () => {
        const now = await steps.windowImage();
        return changedPixels(behind, now, { x: 0, y: 0, width: now.width, height: now.height }) > 100_000;
      }),
    );
    await sleep(1_000);
    // The dialog opens on its close button; the tab list follows (Preferences, Daily Goal, Data,
    // Shortcuts, Desktop); in the Desktop tab the fifth switch is Start minimized.
    await xdotool('key', '--delay', 200, 'Tab', 'Right', 'Right', 'Right', 'Right');
    await xdotool('key', '--delay', 200, ...Array(5).fill('Tab'), 'space');

    const stored = await steps.withScreenshot('start minimized stored', () =>
      waitFor('startMinimized in the preferences file', () => {
        const found = findFile(host.home, 'desktop-preferences.json');
        const value = found && JSON.parse(readFileSync(found, 'utf8'));
        return value?.startMinimized === true ? value : null;
      }),
    );
    assert.deepEqual(Object.keys(stored), ['startMinimized', 'shortcuts']);
  });

  test('Shift+Tab wraps inside the dialog: from its first control to Show Mini Timer, its last', async () => {
    await execFileP(probe, ['click', service, 'Hide Mini Timer']);
    await waitFor('the mini timer to hide', async () => (await miniTimerWindows()).length === 0);
    // Back from Start minimized: four switches, the Desktop tab, the close button, then the wrap.
    await xdotool('key', '--delay', 200, ...Array(7).fill('shift+Tab'), 'Return');
    await steps.withScreenshot('Show Mini Timer pressed', () =>
      waitFor('the mini timer shown from Settings', async () => (await miniTimerWindows()).length === 1),
    );
    await xdotool('key', 'Escape');
  });

  test('stopping leaves no process of the host or the server behind', async () => {
    const [stopping, stoppingServer] = [host, server];
    host = null;
    server = null;
    await stopLeavingNothingBehind(stopping, stoppingServer);
  });
});
