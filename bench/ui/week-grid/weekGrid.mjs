// Seeds 200 weekly activities for a new account, opens the weekly routine and times the switch from
// the day view to the week grid (click to the frame after the 200th row is in the page), and the
// way back, RUNS times each.

import { startApp, uniqueEmail } from '../../../e2e/web/harness.mjs';

const RUNS = Number(process.env.RUNS ?? 15);
const COUNT = 200;
const PASSWORD = 'correct-horse-1';

async function seed(app, email) {
  const { anonKey } = await (await fetch(`${app.url}/config.json`)).json();
  const auth = await (
    await fetch(`${app.url}/auth/v1/token?grant_type=password`, {
      method: 'POST',
      headers: { apikey: anonKey, 'content-type': 'application/json' },
      body: JSON.stringify({ email, password: PASSWORD }),
    })
  ).json();
  const headers = { apikey: anonKey, authorization: `Bearer ${auth.access_token}`, 'content-type': 'application/json' };
  const categories = await (await fetch(`${app.url}/rest/v1/categories?select=id`, { headers })).json();
  const rows = Array.from({ length: COUNT }, (_, index) => ({
    user_id: auth.user.id,
    title: `Activity ${index}`,
    day_of_week: (index % 7) + 1,
    position: Math.floor(index / 7),
    category_id: categories[index % categories.length].id,
    target_minutes: 25 + (index % 4) * 15,
    start_time: index % 3 === 0 ? `${String(8 + (index % 10)).padStart(2, '0')}:00` : null,
  }));
  const answer = await fetch(`${app.url}/rest/v1/weekly_tasks`, { method: 'POST', headers, body: JSON.stringify(rows) });
  if (!answer.ok) throw new Error(`seeding failed: ${answer.status} ${await answer.text()}`);
}

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (p) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
  return `median ${at(50).toFixed(1)} ms, p95 ${at(95).toFixed(1)} ms (n=${sorted.length})`;
}

const app = await startApp();
try {
  const page = await app.newPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  const email = uniqueEmail();
  await page.goto('/login?mode=signup');
  await page.getByLabel('Display name').fill('Bench');
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill(PASSWORD);
  await page.getByRole('button', { name: 'Create a free account' }).click();
  await page.waitForURL((url) => url.pathname === '/app');
  await seed(app, email);
  await page.goto('/weekly-tasks');
  await page.locator('[data-activity-id]').first().waitFor();

  // Times one click in the page itself: from the click to the next frame after `ready()` holds.
  const timeSwitch = (label, rows) =>
    page.evaluate(
      ([name, wanted]) =>
        new Promise((resolve) => {
          const button = [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === name);
          const started = performance.now();
          button.click();
          const check = () => {
            if (document.querySelectorAll('[data-activity-id]').length >= wanted) {
              requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started), 0));
            } else requestAnimationFrame(check);
          };
          check();
        }),
      [label, rows],
    );

  const toGrid = [];
  const toDay = [];
  for (let run = 0; run < RUNS + 2; run += 1) {
    const grid = await timeSwitch('Week View', COUNT);
    const day = await timeSwitch('Focus on Day', 1);
    if (run >= 2) {
      toGrid.push(grid);
      toDay.push(day);
    }
  }
  console.log(`[week-grid] ${COUNT} activities, day view → week grid drawn: ${summary(toGrid)} (target 50 ms)`);
  console.log(`[week-grid] week grid → day view drawn: ${summary(toDay)}`);
} finally {
  await app.stop();
}
