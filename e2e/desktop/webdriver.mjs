// The real host window driven through WebKit's WebDriver service (Debian's webkit2gtk-driver): the
// driver starts `veltumo --automation` (allowed by VELTUMO_ALLOW_AUTOMATION=1 in its environment) and
// the test reaches the page's DOM with selectors, as a browser test would.
//
//   const driven = await startDrivenHost(server);
//   await driven.fill('input[type=email]', user.email);
//   await driven.clickText('Sign in to Veltumo');
//   await driven.waitForText('Dashboard');
//   await driven.stop();

import { createServer } from 'node:net';
import { rm } from 'node:fs/promises';
import { hostBinary, hostEnvironment, processesWith, sleep, spawnGroup, waitFor } from './harness.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** A free loopback port for the driver. */
async function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

export async function startDrivenHost(server) {
  const { home, env } = await hostEnvironment(server);
  const port = await freePort();
  const driver = spawnGroup('WebKitWebDriver', [`--port=${port}`], { env: { ...env, VELTUMO_ALLOW_AUTOMATION: '1' } });

  async function call(method, path, body) {
    const response = await fetch(`http://127.0.0.1:${port}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${answer.value?.error} ${answer.value?.message ?? ''}`);
    return answer.value;
  }

  await waitFor('the WebDriver service', () => call('GET', '/status').then((s) => s.ready).catch(() => false), {
    timeoutMs: 30_000,
  });
  const session = await call('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: hostBinary(), args: ['--automation'] } } },
  });
  const at = (path) => `/session/${session.sessionId}${path}`;

  const driven = {
    home,
    /** Runs `script` (a function body) in the page and answers its return value. */
    run: (script, ...args) => call('POST', at('/execute/sync'), { script, args }),
    /** The first element matching `selector`, waiting up to `timeoutMs` for it. */
    async find(selector, { timeoutMs = 30_000 } = {}) {
      return waitFor(
        `an element matching ${selector}`,
        () =>
          call('POST', at('/element'), { using: 'css selector', value: selector })
            .then((found) => found[ELEMENT])
            .catch(() => null),
        { timeoutMs },
      );
    },
    /** The button (or link) whose visible text is `text`, waiting for it. */
    async findByText(text, { selector = 'button, a', timeoutMs = 30_000 } = {}) {
      return waitFor(
        `"${text}"`,
        async () => {
          const found = await driven.run(
            `return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]) ?? null;`,
            selector,
            text,
          );
          return found?.[ELEMENT] ?? null;
        },
        { timeoutMs },
      );
    },
    click: async (selector) => call('POST', at(`/element/${await driven.find(selector)}/click`), {}),
    clickText: async (text, options) => call('POST', at(`/element/${await driven.findByText(text, options)}/click`), {}),
    /** Types `text` into the field matching `selector` (after clearing it). */
    async fill(selector, text) {
      const id = await driven.find(selector);
      await call('POST', at(`/element/${id}/clear`), {});
      await call('POST', at(`/element/${id}/value`), { text });
    },
    text: async (selector) => call('GET', at(`/element/${await driven.find(selector)}/text`)),
    url: () => call('GET', at('/url')),
    /** Waits until the page's text (as written, before any CSS case change) contains `text`. */
    waitForText: (text, { timeoutMs = 60_000 } = {}) =>
      waitFor(`the page to show "${text}"`, () => driven.run('return document.body.textContent;').then((t) => t.includes(text)), {
        timeoutMs,
      }),
    /** Waits until `script` (a function body) returns a true value in the page. */
    waitUntil: (what, script, { timeoutMs = 30_000 } = {}) =>
      waitFor(what, () => driven.run(script).catch(() => false), { timeoutMs }),
    log: driver.output,
    async stop() {
      await call('DELETE', at('')).catch(() => {});
      await sleep(200);
      await driver.stop();
      // The host is a single instance per session bus: the next test's host must not find this one.
      await waitFor('the driven host to end', () => processesWith(home).length === 0, { timeoutMs: 30_000 });
      await rm(home, { recursive: true, force: true });
    },
  };
  return driven;
}
