// Runs the real desktop host against a real veltumo-server, on the X display and D-Bus session bus
// that the suite runner set up (scripts/test-suites/60-e2e-desktop: dbus-run-session + xvfb-run).
//
//   const server = await startServer();
//   const host = await startHost(server);      // first instance, private HOME and XDG folders
//   await host.launchAgain('veltumo://...');  // a second launch, handed to the first instance
//   await host.stop(); await server.stop();

import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { chmod, mkdir, mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const repoRoot = resolve(here, '..', '..');
const execFileP = promisify(execFile);

const SERVER_START_TIMEOUT_MS = 90_000;
const STOP_TIMEOUT_MS = 30_000;
const RATE_ARGS = [
  '--rate-sign-in-per-email', '1000',
  '--rate-sign-in-per-ip', '1000',
  '--rate-emails-per-email', '1000',
  '--rate-sign-ups-per-ip', '1000',
];

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function buildDir() {
  return process.env.VELTUMO_BUILD_DIR ? resolve(process.env.VELTUMO_BUILD_DIR) : join(repoRoot, 'build');
}

/** Fails early, and clearly, outside the private session the suite runner provides. */
export function assertPrivateSession() {
  const { VELTUMO_E2E_DESKTOP_SESSION: marked, DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: bus } = process.env;
  if (marked !== '1' || !display || !bus) {
    throw new Error(
      'run these tests through scripts/test-suites/60-e2e-desktop (a private Xvfb display and D-Bus session); ' +
        'they must never reach a real desktop session',
    );
  }
}

/** Polls `probe` until it returns a truthy value; throws with `what` when the time is up. */
export async function waitFor(what, probe, { timeoutMs = 60_000, intervalMs = 250 } = {}) {
  const until = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > until) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
    }
    await sleep(intervalMs);
  }
}

/** A child process in a process group of its own, so that stopping it also ends what it started. */
export function spawnGroup(binary, args, options) {
  const child = spawn(binary, args, { ...options, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const keep = (chunk) => {
    output = (output + chunk.toString()).slice(-200_000);
  };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  let status = null;
  const exited = new Promise((r) =>
    child.on('exit', (code, signal) => {
      status = { code, signal };
      r(status);
    }),
  );
  const signalGroup = (signal) => {
    try {
      process.kill(-child.pid, signal);
    } catch {
      // the group is gone already
    }
  };
  async function stop() {
    if (!status) {
      signalGroup('SIGTERM');
      let timer;
      const timeout = new Promise((r) => (timer = setTimeout(() => r('timeout'), STOP_TIMEOUT_MS)));
      if ((await Promise.race([exited, timeout])) === 'timeout') signalGroup('SIGKILL');
      clearTimeout(timer);
      await exited;
    }
    // Helpers of the group that outlived their parent (web processes) go too.
    signalGroup('SIGKILL');
  }
  process.on('exit', () => signalGroup('SIGKILL'));
  return { child, exited, stop, output: () => output, status: () => status };
}

/** Starts veltumo-server on a fresh data folder; its request log shows method, path and status. */
export async function startServer() {
  const binary = process.env.VELTUMO_SERVER_BIN ?? join(buildDir(), 'server', 'veltumo-server');
  if (!existsSync(binary)) throw new Error(`veltumo-server not found at ${binary}`);
  const dir = await mkdtemp(join(tmpdir(), 'veltumo-e2e-desktop-server-'));
  await chmod(dir, 0o711); // the embedded cluster belongs to the postgres user, which must reach it
  const proc = spawnGroup(binary, ['--data-dir', dir, '--port', '0', '--log-requests', 'true', ...RATE_ARGS], {});
  const configPath = join(dir, 'client-config.json');
  let config;
  try {
    config = await waitFor(
      'veltumo-server to start',
      async () => {
        if (proc.status()) throw new Error(`veltumo-server exited:\n${proc.output()}`);
        try {
          return JSON.parse(await readFile(configPath, 'utf8'));
        } catch {
          return null; // absent, or still being written
        }
      },
      { timeoutMs: SERVER_START_TIMEOUT_MS, intervalMs: 100 },
    );
  } catch (error) {
    await proc.stop();
    await rm(dir, { recursive: true, force: true });
    throw error;
  }
  const server = {
    url: config.backendUrl,
    anonKey: config.anonKey,
    dir,
    log: proc.output,
    /** Request log lines ("POST /auth/v1/token 200") in order. */
    requests() {
      return proc
        .output()
        .split('\n')
        .map((line) => /\sINFO ([A-Z]+ \/\S* \d{3})$/.exec(line)?.[1])
        .filter(Boolean);
    },
    /** Calls the auth API as the UI's client would (anonymous key). */
    async auth(method, path, body) {
      const response = await fetch(`${server.url}/auth/v1${path}`, {
        method,
        headers: { apikey: server.anonKey, 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return { status: response.status, body: await response.json().catch(() => null) };
    },
    /** A GET of the data API (`/rest/v1` + `path`) as the signed-in user with `accessToken`. */
    async rest(path, accessToken) {
      const response = await fetch(`${server.url}/rest/v1${path}`, {
        headers: { apikey: server.anonKey, authorization: `Bearer ${accessToken}` },
      });
      return { status: response.status, body: await response.json().catch(() => null) };
    },
    /**
     * Signs up a fresh, confirmed account and signs it in through the API; returns its e-mail,
     * password and access token (the test's own session, separate from the host's).
     */
    async createConfirmedUser(prefix = 'desktop') {
      const email = `${prefix}-${randomBytes(5).toString('hex')}@example.test`;
      const password = `pw-${randomBytes(8).toString('hex')}`;
      const signUp = await server.auth('POST', '/signup', { email, password });
      if (signUp.status !== 200 || !signUp.body?.user?.email_confirmed_at) {
        throw new Error(`sign-up of a confirmed account failed: ${signUp.status} ${JSON.stringify(signUp.body)}`);
      }
      const token = await server.auth('POST', '/token?grant_type=password', { email, password });
      if (token.status !== 200 || !token.body?.access_token) {
        throw new Error(`password sign-in through the API failed: ${token.status}`);
      }
      return { email, password, accessToken: token.body.access_token, userId: token.body.user?.id };
    },
    /** The newest outbox mail to `to`, waiting for it to arrive. */
    async waitForMail(to, { timeoutMs = 60_000 } = {}) {
      const box = join(dir, 'outbox');
      return waitFor(
        `a mail to ${to}`,
        async () => {
          const names = (await readdir(box).catch(() => [])).filter((n) => n.endsWith('.eml')).sort();
          const texts = await Promise.all(names.map((n) => readFile(join(box, n), 'utf8')));
          return texts.filter((text) => new RegExp(`^To: ${to}$`, 'm').test(text)).at(-1) ?? null;
        },
        { timeoutMs },
      );
    },
    async stop() {
      await proc.stop();
      await rm(dir, { recursive: true, force: true });
    },
  };
  return server;
}

/** Every running process whose command line or environment holds `marker` (the no-leftovers check). */
export function processesWith(marker) {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name) || Number(name) === process.pid) continue;
    try {
      const cmdline = readFileSync(`/proc/${name}/cmdline`);
      if (cmdline.includes(marker) || readFileSync(`/proc/${name}/environ`).includes(marker)) {
        found.push(`${name} ${cmdline.toString('utf8').replaceAll('\0', ' ').trim()}`);
      }
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

/** Stops the host and the server; fails if a process of either is still running afterwards. */
export async function stopLeavingNothingBehind(host, server) {
  const marks = [host.home, server.dir];
  await host.stop();
  await server.stop();
  await waitFor('the processes to end', () => marks.every((mark) => processesWith(mark).length === 0), {
    timeoutMs: 30_000,
  }).catch(() => {
    assert.deepEqual(marks.flatMap(processesWith), []);
  });
}

/** A private HOME for a host: its XDG folders are `config`, `data`, `cache` and `runtime` in it. */
export async function makeHome() {
  const home = await mkdtemp(join(tmpdir(), 'veltumo-e2e-desktop-home-'));
  // An installed host's own server, run as root, hands its cluster to the postgres user, which
  // must be able to pass through the home folder to keep it there (and so removed with it).
  await chmod(home, 0o711);
  return home;
}

/** The host executable under test: `chosen`, else $VELTUMO_HOST_BIN, else build/host/veltumo. */
export function hostBinary(chosen) {
  const binary = chosen ?? process.env.VELTUMO_HOST_BIN ?? join(buildDir(), 'host', 'veltumo');
  if (!existsSync(binary)) throw new Error(`veltumo not found at ${binary}`);
  return binary;
}

/**
 * A host's environment with its own HOME and XDG folders (those of `home`, from makeHome, or a new
 * one), connected to `server` through VELTUMO_BACKEND_URL / VELTUMO_ANON_KEY. With no server no
 * backend is configured: an installed host then uses its own.
 */
export async function hostEnvironment(server, given) {
  const home = given ?? (await makeHome());
  const env = {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    XAUTHORITY: process.env.XAUTHORITY ?? '',
    DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS,
    HOME: home,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1', // no accessibility bus: nothing extra is started on the session bus
    LANG: 'C.UTF-8',
    LANGUAGE: 'en',
    ...(server ? { VELTUMO_BACKEND_URL: server.url, VELTUMO_ANON_KEY: server.anonKey } : {}),
  };
  await Promise.all(['config', 'data', 'cache'].map((d) => mkdir(join(home, d), { recursive: true })));
  await mkdir(env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
  return { home, env };
}

/**
 * Starts the host (see hostBinary) as a first instance in the environment of hostEnvironment; an
 * installed host is started with `binary`, in a `home` from makeHome. `extraEnv` adds variables
 * (the host benchmark turns WebKit's DMA-BUF renderer off with it).
 */
export async function startHost(server, { binary: chosen, home: given, extraEnv = {} } = {}) {
  const binary = hostBinary(chosen);
  const { home, env: base } = await hostEnvironment(server, given);
  const env = { ...base, ...extraEnv };
  const proc = spawnGroup(binary, [], { env });

  const host = {
    home,
    pid: proc.child.pid,
    log: proc.output,
    exited: () => proc.status(),
    /** The main window's X id and geometry, once it is mapped. */
    async mainWindow({ timeoutMs = 90_000 } = {}) {
      return waitFor(
        'the main window to be shown',
        async () => {
          if (proc.status()) throw new Error(`the host exited:\n${proc.output()}`);
          const { stdout } = await execFileP('xdotool', ['search', '--onlyvisible', '--name', '^Veltumo$']).catch(
            () => ({ stdout: '' }),
          );
          let best = null;
          for (const id of stdout.split('\n').filter(Boolean)) {
            const { stdout: shell } = await execFileP('xdotool', ['getwindowgeometry', '--shell', id]);
            const g = Object.fromEntries(shell.trim().split('\n').map((l) => l.split('=')));
            const geometry = { id, x: +g.X, y: +g.Y, width: +g.WIDTH, height: +g.HEIGHT };
            if (geometry.width >= 400 && (!best || geometry.width * geometry.height > best.width * best.height)) {
              best = geometry;
            }
          }
          return best;
        },
        { timeoutMs, intervalMs: 500 },
      );
    },
    /** Runs the host binary a second time with `args`; it hands them over and exits. */
    async launchAgain(args, { timeoutMs = 60_000 } = {}) {
      const second = spawnGroup(binary, args, { env });
      let timer;
      const timeout = new Promise((r) => (timer = setTimeout(() => r('timeout'), timeoutMs)));
      const outcome = await Promise.race([second.exited, timeout]);
      clearTimeout(timer);
      await second.stop();
      if (outcome === 'timeout') return { code: null, signal: 'timeout', output: second.output() };
      return { ...outcome, output: second.output() };
    },
    async stop() {
      await proc.stop();
      await rm(home, { recursive: true, force: true });
    },
  };
  return host;
}

/** Keyboard and mouse input through xdotool on $DISPLAY. */
export async function xdotool(...args) {
  await execFileP('xdotool', args.map(String));
}

/** Moves the pointer to a point of `window` (window coordinates). */
export async function pointTo(window, { x, y }) {
  const to = [window.x + Math.round(x), window.y + Math.round(y)];
  // `mousemove --sync` waits for a motion that never comes when the pointer is there already.
  const { stdout } = await execFileP('xdotool', ['getmouselocation', '--shell']);
  const at = Object.fromEntries(stdout.trim().split('\n').map((line) => line.split('=')));
  if (Number(at.X) === to[0] && Number(at.Y) === to[1]) return;
  await xdotool('mousemove', '--sync', ...to);
}

/** A left click at a point of `window` (window coordinates). */
export async function clickAt(window, point) {
  await pointTo(window, point);
  await xdotool('click', 1);
}
