// The real desktop host against a real server: the first run shows the sign-in screen, and a
// passwordless link that comes back as a veltumo://auth/callback deep link through a second launch
// signs the first instance in.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { assertPrivateSession, startHost, startServer, stopLeavingNothingBehind, waitFor, xdotool } from './harness.mjs';
import { captureScreen, crop, defaultPalette, isSignedInLayout, isSignInScreen, measure } from './screen.mjs';

const execFileP = promisify(execFile);

let server;
let host;
let palette;

before(async () => {
  assertPrivateSession();
  palette = await defaultPalette();
  server = await startServer();
  host = await startHost(server);
});

after(async () => {
  await host?.stop();
  await server?.stop();
});

/** Keeps a picture of the display for the failure message. */
async function keepScreenshot(label) {
  const file = join(tmpdir(), `veltumo-e2e-desktop-${label}-${Date.now()}.png`);
  await execFileP('import', ['-window', 'root', file]).catch(() => {});
  return file;
}

/** Waits until the main window shows what `accept` recognises in its measurements. */
async function waitForScreen(label, accept, timeoutMs) {
  const window = await host.mainWindow();
  let last = null;
  try {
    return await waitFor(
      label,
      async () => {
        last = measure(crop(await captureScreen(), window), palette);
        return accept(last) ? last : null;
      },
      { timeoutMs, intervalMs: 1_000 },
    );
  } catch (error) {
    const file = await keepScreenshot(label.replaceAll(/\W+/g, '-'));
    throw new Error(`${error.message}\nlast measurements: ${JSON.stringify(last)}\nscreenshot: ${file}\n` +
      `host output:\n${host.log()}`);
  }
}

const tokenExchanges = () => server.requests().filter((r) => r === 'POST /auth/v1/token 200').length;

describe('desktop sign-in', () => {
  test('the first run shows the sign-in screen in the main window', async () => {
    const window = await host.mainWindow();
    assert.ok(window.width >= 900 && window.height >= 620, `main window ${window.width}x${window.height}`);
    const seen = await waitForScreen('the sign-in screen', isSignInScreen, 120_000);
    assert.equal(isSignedInLayout(seen), false);
  });

  test('a veltumo://auth/callback link handed to a second launch completes a magic-link sign-in', async () => {
    const email = `desktop-${randomBytes(5).toString('hex')}@example.test`;
    const signUp = await server.auth('POST', '/signup', { email, password: `pw-${randomBytes(8).toString('hex')}` });
    assert.equal(signUp.status, 200, JSON.stringify(signUp.body));
    assert.ok(signUp.body?.user?.email_confirmed_at, 'the account is confirmed');
    const passwordForm = await waitForScreen('the sign-in screen', isSignInScreen, 120_000);

    // Keyboard only, from the page background: the e-mail field, the password field, the submit
    // button, "create an account", then "Sign in without a password" (this server has Google
    // sign-in switched off, so the screen offers no Google button).
    const window = await host.mainWindow();
    await xdotool('mousemove', '--sync', window.x + 12, window.y + 12);
    await xdotool('click', 1);
    await xdotool('key', '--delay', 150, 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Return');
    // The link form has no password field (nor two of the links), so its card is smaller.
    await waitForScreen(
      'the passwordless form',
      (m) => isSignInScreen(m) && m.cardShare < passwordForm.cardShare - 0.03,
      30_000,
    );
    // The switch keeps the focus; two steps back (the submit button) reach the e-mail field.
    await xdotool('key', '--delay', 150, 'shift+Tab', 'shift+Tab');
    await xdotool('type', '--delay', 40, email);
    await xdotool('key', 'Return');

    let mail;
    try {
      mail = await server.waitForMail(email, { timeoutMs: 60_000 });
    } catch (error) {
      throw new Error(`${error.message}\nscreenshot: ${await keepScreenshot('no-mail')}`);
    }
    const link = /(https?:\/\/\S+\/auth\/v1\/verify\?\S+)/.exec(mail)?.[1];
    assert.ok(link, `a verify link in:\n${mail}`);
    assert.match(new URL(link).searchParams.get('token') ?? '', /^pkce_/, 'the desktop asks for a PKCE link');

    // The browser's part: follow the link without following its redirect.
    const verify = await fetch(link, { redirect: 'manual' });
    assert.ok([302, 303, 307].includes(verify.status), `verify answered ${verify.status}`);
    const callback = verify.headers.get('location') ?? '';
    assert.match(callback, /^veltumo:\/\/auth\/callback\?code=[^&]{8,}/);

    const exchangesBefore = tokenExchanges();
    const second = await host.launchAgain([callback]);
    assert.equal(second.code, 0, `the second launch hands over and exits 0:\n${second.output}`);

    // Only the first instance holds the code verifier, so an accepted exchange is its own.
    await waitFor('the code exchange', () => tokenExchanges() > exchangesBefore, { timeoutMs: 60_000 });
    await waitForScreen('the signed-in layout', isSignedInLayout, 90_000);
    assert.equal(host.exited(), null, 'the first instance keeps running');
  });

  test('stopping leaves no process of the host or the server behind', async () => {
    const [stopping, stoppingServer] = [host, server];
    host = null;
    server = null;
    await stopLeavingNothingBehind(stopping, stoppingServer);
  });
});
