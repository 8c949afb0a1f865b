// Starts a real veltumo-server serving the built web edition on a fresh data folder, and a headless
// Chromium (Debian's own, never a downloaded one) to drive it. One server per test file.
//
//   const app = await startApp();
//   const page = await app.newPage();
//   await page.goto(app.url + '/login');
//   await app.stop();

import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { chmod, mkdtemp, readdir, readFile, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const repoRoot = resolve(here, '..', '..');

const START_TIMEOUT_MS = 90_000;
const STOP_TIMEOUT_MS = 30_000;
const CHROMIUM = process.env.VELTUMO_CHROMIUM ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
// Generous limits: a test file signs in and sends mails many times from one address.
const RATE_ARGS = [
  '--rate-sign-in-per-email', '1000',
  '--rate-sign-in-per-ip', '1000',
  '--rate-emails-per-email', '1000',
  '--rate-sign-ups-per-ip', '1000',
];

function buildDir() {
  return process.env.VELTUMO_BUILD_DIR ? resolve(process.env.VELTUMO_BUILD_DIR) : join(repoRoot, 'build');
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const children = new Set();
process.on('exit', () => {
  for (const child of children) child.kill('SIGKILL');
});

async function readJson(path) {
  try {
    return JSON.parse(await readFile(path, 'utf8'));
  } catch {
    return null; // absent, or still being written
  }
}

async function startServer() {
  const binary = process.env.VELTUMO_SERVER_BIN ?? join(buildDir(), 'server', 'veltumo-server');
  const webRoot = join(repoRoot, 'ui', 'dist');
  if (!existsSync(binary)) throw new Error(`veltumo-server not found at ${binary}`);
  if (!existsSync(join(webRoot, 'index.html'))) throw new Error(`web edition not built in ${webRoot}`);
  const dir = await mkdtemp(join(tmpdir(), 'veltumo-e2e-'));
  // The database cluster inside is owned by the postgres user, which must be able to reach it.
  await chmod(dir, 0o711);
  const child = spawn(
    binary,
    ['--data-dir', dir, '--port', '0', '--web-root', webRoot, '--log-requests', 'false', ...RATE_ARGS],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  children.add(child);
  let output = '';
  const keep = (chunk) => {
    output = (output + chunk.toString()).slice(-20_000);
  };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  let exitStatus = null;
  const exited = new Promise((r) =>
    child.on('exit', (code, signal) => {
      children.delete(child);
      exitStatus = { code, signal };
      r(exitStatus);
    }),
  );
  const configPath = join(dir, 'client-config.json');
  const deadline = Date.now() + START_TIMEOUT_MS;
  let config = null;
  while (!config) {
    if (exitStatus) throw new Error(`veltumo-server exited during start-up:\n${output}`);
    if (Date.now() > deadline) {
      child.kill('SIGKILL');
      throw new Error(`veltumo-server did not start in time:\n${output}`);
    }
    config = await readJson(configPath);
    if (!config) await sleep(50);
  }
  async function stop() {
    if (!exitStatus) {
      child.kill('SIGTERM');
      let timer;
      const timeout = new Promise((r) => (timer = setTimeout(() => r('timeout'), STOP_TIMEOUT_MS)));
      if ((await Promise.race([exited, timeout])) === 'timeout') {
        child.kill('SIGKILL');
        await exited;
      }
      clearTimeout(timer);
    }
    await rm(dir, { recursive: true, force: true });
  }
  return { url: config.backendUrl, dir, log: () => output, stop };
}

/** A unique address per call, so tests in one file never share an account. */
export function uniqueEmail() {
  return `e2e-${randomBytes(6).toString('hex')}@example.test`;
}

/** Starts the server and the browser. Pages get the English UI unless a locale is given. */
export async function startApp() {
  const server = await startServer();
  let browser;
  try {
    browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS, headless: true });
  } catch (error) {
    await server.stop();
    throw error;
  }
  const contexts = [];
  const app = {
    url: server.url,
    log: server.log,
    /** A fresh browser profile (its own storage) with one page. */
    async newPage({ locale = 'en-US' } = {}) {
      const context = await browser.newContext({ locale, baseURL: server.url });
      context.setDefaultTimeout(15_000);
      contexts.push(context);
      return context.newPage();
    },
    /** The mails in the outbox, oldest first. */
    async mails() {
      const box = join(server.dir, 'outbox');
      let names;
      try {
        names = (await readdir(box)).filter((n) => n.endsWith('.eml'));
      } catch {
        return [];
      }
      const mails = await Promise.all(
        names.map(async (name) => {
          const file = join(box, name);
          const [text, info] = await Promise.all([readFile(file, 'utf8'), stat(file)]);
          return { text, mtimeMs: info.mtimeMs, name };
        }),
      );
      return mails.sort((a, b) => a.mtimeMs - b.mtimeMs || a.name.localeCompare(b.name));
    },
    /** Waits for the newest mail whose text matches. */
    async waitForMail(match, timeoutMs = 10_000) {
      const until = Date.now() + timeoutMs;
      for (;;) {
        const found = (await app.mails()).filter((m) => match.test(m.text));
        if (found.length > 0) return found[found.length - 1];
        if (Date.now() > until) throw new Error('no matching mail in the outbox');
        await sleep(100);
      }
    },
    async stop() {
      await Promise.allSettled(contexts.map((c) => c.close()));
      await browser.close().catch(() => {});
      await server.stop();
    },
  };
  return app;
}

export const TEST_PASSWORD = 'correct-horse-1';

/**
 * A new account, signed up through the sign-up form in a fresh profile; with `clock` the page's clock is
 * installed first, so the test can drive it. Answers the page (at "/app") and the account's e-mail.
 */
export async function signedUpPage(app, { displayName = 'E2E Tester', clock = false } = {}) {
  const email = uniqueEmail();
  const page = await app.newPage();
  if (clock) await page.clock.install();
  await page.goto('/login?mode=signup');
  await page.getByLabel('Display name').fill(displayName);
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill(TEST_PASSWORD);
  await page.getByRole('button', { name: 'Create a free account' }).click();
  await page.waitForURL((url) => url.pathname === '/app');
  return { page, email };
}

/**
 * Reads rows through the REST interface as the account of `email` (signed up with TEST_PASSWORD); with
 * a `body` it writes them instead (POST unless `method` says otherwise) and answers the stored rows.
 */
export async function restAs(app, email, path, { method, body } = {}) {
  const { anonKey } = await (await fetch(`${app.url}/config.json`)).json();
  const auth = await fetch(`${app.url}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: anonKey, 'content-type': 'application/json' },
    body: JSON.stringify({ email, password: TEST_PASSWORD }),
  });
  if (auth.status !== 200) throw new Error(`sign-in for the REST read failed: ${await auth.text()}`);
  const { access_token: token } = await auth.json();
  const writing = body !== undefined;
  const response = await fetch(`${app.url}/rest/v1/${path}`, {
    method: method ?? (writing ? 'POST' : 'GET'),
    headers: {
      apikey: anonKey,
      authorization: `Bearer ${token}`,
      ...(writing ? { 'content-type': 'application/json', prefer: 'return=representation' } : {}),
    },
    body: writing ? JSON.stringify(body) : undefined,
  });
  if (response.status >= 300) throw new Error(`REST ${writing ? 'write' : 'read'} of ${path} failed: ${await response.text()}`);
  return response.json();
}

/**
 * A keyboard drag in a reorderable list, step by step: `said(text)` waits for the drag's own
 * announcement; `moveUpTo(text)` presses ArrowUp until that announcement comes. The list starts
 * listening for arrow keys a moment after the pick-up, so an arrow pressed before that does nothing
 * and is pressed again (five times at most).
 */
export function keyboardDrag(page) {
  const said = (text, timeout) =>
    page.locator('[aria-live]').filter({ hasText: text }).first().waitFor({ state: 'attached', timeout });
  const moveUpTo = async (text) => {
    for (let attempt = 1; ; attempt += 1) {
      await page.keyboard.press('ArrowUp');
      try {
        return await said(text, 2000);
      } catch (error) {
        if (attempt === 5) throw error;
      }
    }
  };
  return { said, moveUpTo };
}
