// The installed package: its host, extracted from the .deb (VELTUMO_INSTALLED_ROOT), started with
// no backend configured, starts the packaged server on a private port in the user's own data
// folder, reaches the sign-in screen with it, and stops it when it quits through the tray; a server
// already running for the user is used instead, and left running.

import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { assertPrivateSession, makeHome, processesWith, startHost, waitFor } from '../desktop/harness.mjs';
import { captureScreen, crop, defaultPalette, isSignInScreen, measure } from '../desktop/screen.mjs';

const execFileP = promisify(execFile);
const root = process.env.VELTUMO_INSTALLED_ROOT;
const buildDir = resolve(process.env.VELTUMO_BUILD_DIR ?? join(import.meta.dirname, '..', '..', 'build'));
const probe = join(buildDir, 'host', 'tests', 'tray-probe');
const hostBinary = root && join(root, 'usr', 'bin', 'veltumo');
const serverBinary = root && join(root, 'usr', 'libexec', 'veltumo', 'veltumo-server');
const START_TIMEOUT_MS = 180_000;

let watcher;
let palette;

before(async () => {
  assertPrivateSession();
  assert.ok(root && existsSync(hostBinary), `no extracted package at VELTUMO_INSTALLED_ROOT (${root})`);
  assert.ok(existsSync(probe), `tray-probe not found at ${probe}`);
  palette = await defaultPalette();
  const folder = await mkdtemp(join(tmpdir(), 'veltumo-e2e-package-tray-'));
  const log = join(folder, 'watcher.log');
  watcher = spawn(probe, ['watch', log], { stdio: 'ignore' });
  watcher.folder = folder;
  await waitFor('the watcher stand-in', () => existsSync(log) && readFileSync(log, 'utf8').includes('watching'), {
    timeoutMs: 10_000,
  });
  watcher.log = log;
});

after(async () => {
  watcher?.kill();
  if (watcher) await rm(watcher.folder, { recursive: true, force: true });
});

const readJson = async (file) => JSON.parse(await readFile(file, 'utf8').catch(() => 'null'));

async function healthy(url) {
  const answer = await fetch(`${url}/auth/v1/health`).catch(() => null);
  return answer?.status === 200;
}

/** The tray items registered so far (the test's watcher logs each one), oldest first. */
function trayServices() {
  const lines = readFileSync(watcher.log, 'utf8').split('\n');
  return lines.map((l) => /^registered (\S+) by /.exec(l)?.[1]).filter(Boolean);
}

/**
 * Quits the host the way a user does, through the tray's Quit, and waits for it to end. `seen`:
 * the number of tray items registered before this host started.
 */
async function quitThroughTray(host, seen) {
  const service = await waitFor('the tray item', () => trayServices()[seen], { timeoutMs: 30_000 });
  await execFileP(probe, ['click', service, 'Quit']);
  return waitFor('the host to quit', () => host.exited(), { timeoutMs: 60_000 });
}

describe('the installed host and its own backend', () => {
  test('starts the packaged server, reaches the sign-in screen, and stops the server on quit', async () => {
    const seen = trayServices().length;
    const host = await startHost(null, { binary: hostBinary });
    const dataDir = join(host.home, 'data', 'veltumo-server');
    try {
      const config = await waitFor('the local backend to write its address', () => readJson(join(dataDir, 'client-config.json')), {
        timeoutMs: START_TIMEOUT_MS,
      });
      assert.match(config.backendUrl, /^http:\/\/127\.0\.0\.1:\d+$/);
      assert.notEqual(new URL(config.backendUrl).port, '54321', 'a private port, not the shared default');
      assert.ok(await healthy(config.backendUrl));
      const running = processesWith(dataDir);
      assert.ok(running.some((line) => line.includes(`${serverBinary} --data-dir ${dataDir}`)), running.join('\n'));

      // The packaged noise tracks are the sound library.
      const index = await (await fetch(`${config.backendUrl}/storage/v1/object/public/sounds/index.json`)).json();
      assert.ok(index.files.includes('noise/white-noise-v1.mp3'), JSON.stringify(index));

      const window = await host.mainWindow();
      await waitFor('the sign-in screen', async () => isSignInScreen(measure(crop(await captureScreen(), window), palette)), {
        timeoutMs: 120_000,
        intervalMs: 1_000,
      });

      // The key reaches the page, never a log.
      const serverLog = await readFile(join(dataDir, 'veltumo-server.log'), 'utf8');
      assert.ok(serverLog.length > 0);
      assert.equal(serverLog.includes(config.anonKey), false);
      assert.equal(host.log().includes(config.anonKey), false);

      const status = await quitThroughTray(host, seen);
      assert.equal(status.code, 0, host.log());
      assert.deepEqual(processesWith(dataDir), [], 'the server and its database stopped with the host');
      assert.equal(existsSync(join(dataDir, 'client-config.json')), false);
      assert.equal(await healthy(config.backendUrl), false);
    } finally {
      await host.stop();
    }
  });

  test('uses a server already running for the user and leaves it running when it quits', async () => {
    const home = await makeHome();
    const dataDir = join(home, 'data', 'veltumo-server');
    await mkdir(dataDir, { recursive: true });
    const own = spawn(serverBinary, ['--data-dir', dataDir, '--port', '0'], { stdio: 'ignore' });
    const ownEnded = new Promise((r) => own.on('exit', r));
    let host;
    try {
      const config = await waitFor("the user's server to start", () => readJson(join(dataDir, 'client-config.json')), {
        timeoutMs: START_TIMEOUT_MS,
      });
      const seen = trayServices().length;
      host = await startHost(null, { binary: hostBinary, home });
      const window = await host.mainWindow();
      await waitFor('the sign-in screen', async () => isSignInScreen(measure(crop(await captureScreen(), window), palette)), {
        timeoutMs: 120_000,
        intervalMs: 1_000,
      });
      const servers = processesWith(dataDir).filter((line) => line.includes(`${serverBinary} `));
      assert.deepEqual(servers.map((line) => Number(line.split(' ')[0])), [own.pid], 'no second server was started');

      const status = await quitThroughTray(host, seen);
      assert.equal(status.code, 0, host.log());
      assert.ok(await healthy(config.backendUrl), 'the server the host found keeps running');
      assert.equal(own.exitCode, null);
    } finally {
      own.kill('SIGTERM');
      await ownEnded;
      await host?.stop();
      await rm(home, { recursive: true, force: true });
    }
  });
});
