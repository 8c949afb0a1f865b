// Sign-up, sign-in, sign-out and password recovery in the web edition against a real server.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startApp, uniqueEmail } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

async function signUp(page, { name, email, password }) {
  await page.goto('/login?mode=signup');
  await page.getByLabel('Display name').fill(name);
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill(password);
  await page.getByRole('button', { name: 'Create a free account' }).click();
}

async function signIn(page, { email, password }) {
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill(password);
  await page.getByRole('button', { name: 'Sign in to Veltumo' }).click();
}

async function signOut(page) {
  await page.getByRole('button', { name: 'Open account menu' }).click();
  await page.getByRole('menuitem', { name: 'Sign out' }).click();
  await page.waitForURL((url) => url.pathname === '/login');
}

/** A fresh account, signed up in its own browser profile and signed out again. */
async function newAccount(name = 'Ana Lima') {
  const account = { name, email: uniqueEmail(), password: 'correct-horse-1' };
  const page = await app.newPage();
  await signUp(page, account);
  await page.waitForURL((url) => url.pathname === '/app');
  await signOut(page);
  await page.context().close();
  return account;
}

describe('signing up and in', () => {
  test('a new account lands in the app under its name, and signing out returns to the sign-in', async () => {
    const page = await app.newPage();
    await signUp(page, { name: 'Ana Lima', email: uniqueEmail(), password: 'correct-horse-1' });
    await page.waitForURL((url) => url.pathname === '/app');
    const menu = page.getByRole('button', { name: 'Open account menu' });
    await menu.waitFor();
    assert.match(await menu.innerText(), /Ana Lima/);

    await signOut(page);
    await page.getByRole('button', { name: 'Sign in to Veltumo' }).waitFor();
    // Signed out for good: the app address sends back to the sign-in.
    await page.goto('/app');
    await page.waitForURL((url) => url.pathname === '/login');
  });

  test('the right password signs in; a wrong one or an unknown address shows the same message', async () => {
    const account = await newAccount('Bruno Reis');
    const page = await app.newPage();
    await page.goto('/login');
    const cases = [
      { email: account.email, password: 'wrong-password-1' },
      { email: uniqueEmail(), password: account.password },
    ];
    for (const attempt of cases) {
      await signIn(page, attempt);
      const alert = page.getByRole('alert');
      await alert.waitFor();
      assert.equal(
        (await alert.innerText()).trim(),
        'Incorrect email or password. Check your details and try again.',
      );
      assert.equal(new URL(page.url()).pathname, '/login');
    }

    await signIn(page, account);
    await page.waitForURL((url) => url.pathname === '/app');
    assert.match(await page.getByRole('button', { name: 'Open account menu' }).innerText(), /Bruno Reis/);
  });
});

describe('password recovery', () => {
  test('the mailed link opens the new-password page; the new password works and the old one no longer does', async () => {
    const account = await newAccount('Carla Dias');
    const page = await app.newPage();
    await page.goto('/login');
    await page.getByRole('button', { name: 'Forgot your password?' }).click();
    await page.getByLabel('Email').fill(account.email);
    await page.getByRole('button', { name: 'Send reset link' }).click();
    await page.getByText('We sent the reset link. Check your inbox and spam folder.').waitFor();

    const mail = await app.waitForMail(new RegExp(account.email.replace(/[.]/g, '\\.')));
    const link = mail.text.match(/https?:\/\/\S+/g)?.find((u) => /type=recovery/.test(u));
    assert.ok(link, `no recovery link in the mail:\n${mail.text}`);

    await page.goto(link);
    await page.waitForURL((url) => url.pathname === '/reset-password');
    await page.getByText('Choose a new password.').waitFor();

    // The page checks the two fields before it sends anything.
    const problems = [
      { next: 'short-1', confirm: 'short-1', message: 'Password must be at least 10 characters.' },
      { next: 'brand-new-pass-2', confirm: 'brand-new-pass-3', message: 'Passwords do not match.' },
    ];
    for (const { next, confirm, message } of problems) {
      await page.getByLabel('New password').fill(next);
      await page.getByLabel('Confirm password').fill(confirm);
      await page.getByRole('button', { name: 'Update password' }).click();
      await page.getByText(message).waitFor();
    }

    await page.getByLabel('New password').fill('brand-new-pass-2');
    await page.getByLabel('Confirm password').fill('brand-new-pass-2');
    await page.getByRole('button', { name: 'Update password' }).click();
    await page.getByText('Password updated').waitFor();
    await page.waitForURL((url) => url.pathname === '/login');

    const fresh = await app.newPage();
    await fresh.goto('/login');
    await signIn(fresh, account);
    await fresh.getByRole('alert').waitFor();
    await signIn(fresh, { email: account.email, password: 'brand-new-pass-2' });
    await fresh.waitForURL((url) => url.pathname === '/app');
  });
});

describe('signed-out deep links', () => {
  test('a signed-out visit to reports goes through the sign-in and comes back with its query', async () => {
    const account = await newAccount('Davi Souza');
    const page = await app.newPage();
    await page.goto('/reports?range=30');
    await page.waitForURL((url) => url.pathname === '/login');
    assert.equal(new URL(page.url()).searchParams.get('next'), '/reports?range=30');

    await signIn(page, account);
    await page.waitForURL((url) => url.pathname === '/reports');
    assert.equal(new URL(page.url()).search, '?range=30');
  });

  test('signed in, /login follows a safe next target and sends any other to the dashboard', async () => {
    const account = await newAccount('Elisa Prado');
    const page = await app.newPage();
    const unsafe = ['https://evil.example/reports', '//evil.example/app', '/\\evil.example', '/reset-password', '/nowhere'];
    await page.goto('/login');
    await signIn(page, account);
    await page.waitForURL((url) => url.pathname === '/app');
    for (const next of unsafe) {
      await page.goto(`/login?next=${encodeURIComponent(next)}`);
      await page.waitForURL((url) => url.pathname === '/app');
      assert.equal(new URL(page.url()).origin, app.url, `next=${next}`);
    }
    await page.goto(`/login?next=${encodeURIComponent('/timer?mode=focus')}`);
    await page.waitForURL((url) => url.pathname === '/timer');
    assert.equal(new URL(page.url()).search, '?mode=focus');
  });
});
