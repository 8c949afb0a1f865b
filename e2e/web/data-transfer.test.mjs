// Exporting and importing data through the settings' Data tab against the real server: one account's
// sessions, activities, completions and goal, exported as JSON and imported into a new account, give the
// same reports page; the sessions' CSV holds the names as spreadsheets read them.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { restAs, signedUpPage, startApp } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

const HOUR = 3_600_000;

async function seed(email) {
  const [profile] = await restAs(app, email, 'profiles?select=id');
  const userId = profile.id;
  const starters = await restAs(app, email, `categories?select=id,starter_key&user_id=eq.${userId}`);
  const reading = starters.find((c) => c.starter_key === 'reading').id;
  const [maths] = await restAs(app, email, 'categories', { body: { user_id: userId, name: 'a,"Maths"', color: '#123456' } });
  const now = Date.now();
  const session = (hoursAgo, minutes, category, type, extra = {}) => ({
    user_id: userId,
    category_id: category,
    session_type: type,
    duration_minutes: minutes,
    started_at: new Date(now - hoursAgo * HOUR).toISOString(),
    ended_at: new Date(now - hoursAgo * HOUR + minutes * 60_000).toISOString(),
    ...extra,
  });
  await restAs(app, email, 'focus_sessions', {
    body: [
      session(2, 25, reading, 'pomodoro'),
      session(5, 40.5, maths.id, 'timer', { notes: '=1+1' }),
      session(26, 50, maths.id, 'pomodoro'),
      session(75, 30, null, 'timer'),
    ],
  });
  const [activity] = await restAs(app, email, 'weekly_tasks', {
    body: { user_id: userId, title: 'Read a chapter', day_of_week: 1, position: 0, category_id: reading, target_minutes: 45 },
  });
  await restAs(app, email, 'weekly_task_completions', {
    body: { user_id: userId, task_id: activity.id, title: 'Read a chapter', category_id: reading },
  });
  await restAs(app, email, 'daily_tasks', { body: [{ user_id: userId, title: 'Buy ink' }, { user_id: userId, title: 'Call Ana' }] });
  await restAs(app, email, `profiles?id=eq.${userId}`, {
    method: 'PATCH',
    body: { goal_config: { mode: 'fixed', fixedMinutes: 90, weeklyMinutes: {} }, daily_target_minutes: 90 },
  });
}

async function openDataTab(page) {
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('tab', { name: 'Data' }).click();
  return dialog;
}

/** The reports page's whole text for the year, once the sessions have arrived. */
async function yearReport(page) {
  await page.goto('/reports');
  await page.getByRole('tab', { name: 'YEAR' }).click();
  const main = page.getByRole('main');
  await main.getByText('a,"Maths"').first().waitFor();
  // The charts are drawn one after another, those further down once the reader comes near them: bring
  // each waiting one into view and read the text once every chart box holds its chart.
  await page.waitForFunction(
    () => {
      const waiting = document.querySelector('main [data-chart-waiting]');
      waiting?.scrollIntoView({ block: 'center' });
      return (
        !waiting && [...document.querySelectorAll('main .recharts-responsive-container')].every((box) => box.querySelector('svg'))
      );
    },
    null,
    { polling: 100 },
  );
  return main.innerText();
}

test('an export imported into a new account gives the same reports; the CSV reads back in a spreadsheet', async () => {
  const first = await signedUpPage(app, { displayName: 'Ana Export' });
  await seed(first.email);
  const before = await yearReport(first.page);

  let dialog = await openDataTab(first.page);
  const [jsonDownload] = await Promise.all([
    first.page.waitForEvent('download'),
    dialog.getByRole('button', { name: 'Export everything (JSON)' }).click(),
  ]);
  assert.match(jsonDownload.suggestedFilename(), /^veltumo-export-\d{4}-\d{2}-\d{2}\.json$/);
  const exportPath = await jsonDownload.path();
  const exported = JSON.parse(await readFile(exportPath, 'utf8'));
  assert.equal(exported.format, 'veltumo-export');
  assert.equal(exported.version, 1);
  assert.equal(exported.focus_sessions.length, 4);

  const [csvDownload] = await Promise.all([
    first.page.waitForEvent('download'),
    dialog.getByRole('button', { name: 'Export sessions (CSV)' }).click(),
  ]);
  const csv = await readFile(await csvDownload.path(), 'utf8');
  const lines = csv.replace(/^\uFEFF/, '').split('\r\n');
  assert.equal(lines[0], 'category,session_type,start_local,end_local,duration_minutes,manual,notes');
  assert.equal(lines.length, 6, 'a header, four sessions and the closing line break');
  assert.ok(lines.some((line) => line.startsWith('"a,""Maths""",timer,') && line.endsWith(",40.5,false,'=1+1")), csv);
  assert.ok(lines.some((line) => line.startsWith('Uncategorized,timer,')), csv);

  const second = await signedUpPage(app, { displayName: 'Bea Import' });
  dialog = await openDataTab(second.page);
  await dialog.getByTestId('import-file').setInputFiles(exportPath);
  await dialog
    .getByText('Import complete: 4 focus sessions, 1 weekly activities, 2 daily tasks, 0 study cycles.')
    .waitFor();
  await dialog.getByRole('button', { name: /close/i }).first().click();

  assert.equal(await yearReport(second.page), before);

  // A file from a newer version is refused with its message, and nothing is added.
  dialog = await openDataTab(second.page);
  await dialog.getByTestId('import-file').setInputFiles({
    name: 'newer.json',
    mimeType: 'application/json',
    buffer: Buffer.from(JSON.stringify({ ...exported, version: 2 })),
  });
  await dialog.getByText(/exported by a newer version of Veltumo/).waitFor();
  const sessions = await restAs(app, second.email, 'focus_sessions?select=id');
  assert.equal(sessions.length, 4);
});
