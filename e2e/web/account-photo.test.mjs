// The account photo: uploaded through the account dialog, stored by the real server and shown at its
// new version in the dialog and the account menu.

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

/** A PNG of one colour, drawn by the page itself. */
async function png(page, colour) {
  const base64 = await page.evaluate((fill) => {
    const canvas = document.createElement('canvas');
    canvas.width = 320;
    canvas.height = 240;
    const g = canvas.getContext('2d');
    g.fillStyle = fill;
    g.fillRect(0, 0, 320, 240);
    return canvas.toDataURL('image/png').split(',')[1];
  }, colour);
  return { name: `photo-${colour.slice(1)}.png`, mimeType: 'image/png', buffer: Buffer.from(base64, 'base64') };
}

/** The photo in the dialog once it has loaded: its address and drawn width. */
async function shownPhoto(dialog) {
  const img = dialog.locator('img').first();
  await img.waitFor();
  await img.evaluate((el) => (el.complete ? null : new Promise((r) => el.addEventListener('load', r))));
  return img.evaluate((el) => ({ src: el.getAttribute('src'), width: el.naturalWidth }));
}

test('an uploaded photo is shown at its version, and a second upload moves the version on', async () => {
  const page = await app.newPage();
  await page.goto('/login?mode=signup');
  await page.getByLabel('Display name').fill('Fabio Melo');
  await page.getByLabel('Email').fill(uniqueEmail());
  await page.getByLabel('Password').fill('correct-horse-1');
  await page.getByRole('button', { name: 'Create a free account' }).click();
  await page.waitForURL((url) => url.pathname === '/app');

  await page.getByRole('button', { name: 'Open account menu' }).click();
  await page.getByRole('menuitem', { name: 'Account' }).click();
  const dialog = page.getByRole('dialog', { name: /Account/i });
  await dialog.getByText('Default profile avatar').waitFor();

  const versions = [];
  for (const colour of ['#d04020', '#2040d0']) {
    await page.getByTestId('avatar-file').setInputFiles(await png(page, colour));
    await page.getByRole('button', { name: 'Save photo' }).click();
    await dialog.getByText('Profile photo updated.').waitFor();
    await dialog.getByText('Custom profile photo').waitFor();
    const photo = await shownPhoto(dialog);
    assert.match(photo.src, /\/avatars\/[0-9a-f-]+\.webp\?v=/);
    assert.equal(photo.width, 256, 'the stored photo is the 256 px crop');
    versions.push(new URL(photo.src, app.url).searchParams.get('v'));
    await dialog.getByRole('button', { name: 'Change image' }).waitFor();
  }
  assert.notEqual(versions[0], versions[1]);

  // The account menu shows the same, latest photo.
  const menuPhoto = page.getByRole('button', { name: 'Open account menu' }).locator('img');
  assert.equal(new URL(await menuPhoto.getAttribute('src'), app.url).searchParams.get('v'), versions[1]);
});
