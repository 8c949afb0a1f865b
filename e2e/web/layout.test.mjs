// Layout against the real server in narrow and wide windows: controls stay clear of the fixed chrome,
// texts are not cut, dialogs hold still while their content changes.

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

async function signUp(page) {
  await page.goto('/login?mode=signup');
  await page.getByLabel('Display name').fill('Rui Lemos');
  await page.getByLabel('Email').fill(uniqueEmail());
  await page.getByLabel('Password').fill('correct-horse-1');
  await page.getByRole('button', { name: 'Create a free account' }).click();
  await page.waitForURL((url) => url.pathname === '/app');
}

test('at 700 px a control reached by keyboard is scrolled clear of the bottom bar', async () => {
  const page = await app.newPage();
  // Tall enough that "Start focus" is inside the window but behind the bar until scrolled.
  await page.setViewportSize({ width: 700, height: 1000 });
  await signUp(page);
  await page.goto('/timer');
  const start = page.getByRole('button', { name: 'Start focus' });
  await start.waitFor();
  await page.getByRole('button', { name: 'Break settings' }).focus();
  await page.keyboard.press('Tab');
  assert.equal(await start.evaluate((element) => element === document.activeElement), true);
  const button = await start.boundingBox();
  const bar = await page.getByRole('navigation', { name: 'Navigation' }).last().boundingBox();
  assert.ok(button.y + button.height <= bar.y, `button ends at ${button.y + button.height}, bar starts at ${bar.y}`);
});
