// The settings dialog against the real server: theme and language chosen there are kept by the browser
// across a reload, and the daily goal is stored in the user's profile.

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

async function signUp(page, name) {
  await page.goto('/login?mode=signup');
  await page.getByLabel('Display name').fill(name);
  await page.getByLabel('Email').fill(uniqueEmail());
  await page.getByLabel('Password').fill('correct-horse-1');
  await page.getByRole('button', { name: 'Create a free account' }).click();
  await page.waitForURL((url) => url.pathname === '/app');
}

/** Opens the settings dialog from the sidebar; `label` is the button text in the current language. */
async function openSettings(page, label) {
  await page.getByRole('button', { name: label, exact: true }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('tablist').waitFor();
  return dialog;
}

test('a theme and a language chosen in the settings are applied at once and kept after a reload', async () => {
  const page = await app.newPage({ locale: 'en-US' });
  await signUp(page, 'Gil Prado');

  const dialog = await openSettings(page, 'Settings');
  await dialog.getByRole('button', { name: /VISUAL THEME/ }).click();
  await dialog.getByRole('option', { name: 'Forest Canopy' }).click();
  await dialog.getByRole('button', { name: 'Español (ES)' }).click();
  // Applied without a reload: the root class, and the dialog itself now in Spanish.
  await dialog.getByRole('tab', { name: 'Preferencias' }).waitFor();
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('forest')), true);

  await page.reload();
  await page.getByRole('button', { name: 'Abrir menú de cuenta' }).waitFor();
  const shown = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    forest: document.documentElement.classList.contains('forest'),
    favicon: document.querySelector('link[rel~="icon"]')?.getAttribute('href'),
    theme: localStorage.getItem('deep-work-theme'),
    language: localStorage.getItem('deep-work-language'),
  }));
  assert.deepEqual(shown, {
    lang: 'es',
    forest: true,
    favicon: '/favicon-forest.svg',
    theme: 'forest',
    language: 'es',
  });

  const again = await openSettings(page, 'Ajustes');
  assert.match(await again.getByRole('button', { name: /TEMA VISUAL/ }).innerText(), /Forest Canopy/);
  assert.equal(await again.getByRole('button', { name: 'Español (ES)' }).getAttribute('aria-pressed'), 'true');
  await page.context().close();
});

test('a daily goal saved in the settings is read back from the profile after a reload', async () => {
  const page = await app.newPage({ locale: 'en-US' });
  await signUp(page, 'Iris Lobo');

  let dialog = await openSettings(page, 'Settings');
  await dialog.getByRole('tab', { name: 'Daily Goal' }).click();
  const target = dialog.getByRole('textbox', { name: 'Daily target:' });
  assert.equal(await target.inputValue(), '240');
  await target.fill('180');
  await dialog.getByRole('button', { name: 'Save changes' }).click();
  await dialog.getByText('Changes saved.').waitFor();

  await page.reload();
  dialog = await openSettings(page, 'Settings');
  await dialog.getByRole('tab', { name: 'Daily Goal' }).click();
  await dialog.getByText('Weekly total: 21h').waitFor();
  assert.equal(await dialog.getByRole('textbox', { name: 'Daily target:' }).inputValue(), '180');
  await page.context().close();
});
