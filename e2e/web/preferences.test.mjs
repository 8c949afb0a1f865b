// Theme and language choices, and the session, kept by the browser across reloads of the web edition.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp, uniqueEmail } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

/** What the sign-in page shows: the document language, the theme classes and the sign-in button. */
async function shown(page) {
  const button = page.locator('form button[type="submit"]');
  await button.waitFor();
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    classes: [...document.documentElement.classList].filter((c) => c !== 'app-entry').sort(),
    favicon: document.querySelector('link[rel~="icon"]')?.getAttribute('href'),
    button: document.querySelector('form button[type="submit"]')?.textContent?.trim(),
  }));
}

const cases = [
  {
    name: 'nothing stored: the browser language, the dark theme',
    locale: 'pt-BR',
    stored: {},
    expect: { lang: 'pt-BR', classes: [], favicon: '/favicon-dark.svg', button: 'Entrar no Veltumo' },
    kept: { language: 'pt', theme: 'dark' },
  },
  {
    name: 'a stored language wins over the browser one; a stored theme is applied',
    locale: 'pt-BR',
    stored: { 'deep-work-language': 'es', 'deep-work-theme': 'light' },
    expect: { lang: 'es', classes: ['light'], favicon: '/favicon-light.svg', button: 'Entrar en Veltumo' },
    kept: { language: 'es', theme: 'light' },
  },
  {
    name: 'another theme and English',
    locale: 'es-ES',
    stored: { 'deep-work-language': 'en', 'deep-work-theme': 'glacier' },
    expect: { lang: 'en', classes: ['glacier'], favicon: '/favicon-glacier.svg', button: 'Sign in to Veltumo' },
    kept: { language: 'en', theme: 'glacier' },
  },
  {
    name: 'unknown stored values fall back and are replaced in storage',
    locale: 'en-US',
    stored: { 'deep-work-language': 'fr', 'deep-work-theme': 'neon' },
    expect: { lang: 'en', classes: [], favicon: '/favicon-dark.svg', button: 'Sign in to Veltumo' },
    kept: { language: 'en', theme: 'dark' },
  },
];

test('theme and language are read back after every reload', async (t) => {
  for (const c of cases) {
    await t.test(c.name, async () => {
      const page = await app.newPage({ locale: c.locale });
      await page.goto('/login');
      // Let the app finish its first start (it stores the detected language) before the
      // test stores its own values, so the app cannot overwrite them afterwards.
      await page.locator('form button[type="submit"]').waitFor();
      await page.waitForFunction(
        () => localStorage.getItem('deep-work-language') !== null && localStorage.getItem('deep-work-theme') !== null,
      );
      await page.evaluate((stored) => {
        for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
      }, c.stored);
      for (let reload = 0; reload < 2; reload += 1) {
        await page.reload();
        assert.deepEqual(await shown(page), c.expect);
      }
      const kept = await page.evaluate(() => ({
        language: localStorage.getItem('deep-work-language'),
        theme: localStorage.getItem('deep-work-theme'),
      }));
      assert.deepEqual(kept, c.kept);
      await page.context().close();
    });
  }
});

test('a signed-in session and the chosen language survive a reload', async () => {
  const page = await app.newPage({ locale: 'en-US' });
  await page.goto('/login?mode=signup');
  await page.getByLabel('Display name').fill('Eva Nunes');
  await page.getByLabel('Email').fill(uniqueEmail());
  await page.getByLabel('Password').fill('correct-horse-1');
  await page.getByRole('button', { name: 'Create a free account' }).click();
  await page.waitForURL((url) => url.pathname === '/app');
  await page.evaluate(() => localStorage.setItem('deep-work-language', 'pt'));

  await page.goto('/reports?range=30');
  await page.reload();
  assert.equal(new URL(page.url()).pathname, '/reports');
  assert.equal(new URL(page.url()).search, '?range=30');
  // The account menu, now labelled in Portuguese, still carries the user's name.
  const menu = page.getByRole('button', { name: 'Abrir menu da conta' });
  await menu.waitFor();
  assert.match(await menu.innerText(), /Eva Nunes/);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'pt-BR');
});
