// Reports and the home page against a real server: a known set of sessions and completion rows is
// seeded over REST, and the figures both pages show are checked against values worked out by hand
// for the fixture (a session that runs past midnight counts with its part of each day in totals and
// by its start day in the home page's today and the streaks).

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { restAs, signedUpPage, startApp } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

/** Local time `days` from today (negative: past) at `hours`:`minutes`. */
function dayAt(days, hours, minutes = 0) {
  const date = new Date();
  date.setDate(date.getDate() + days);
  date.setHours(hours, minutes, 0, 0);
  return date;
}
const mondayOfThisWeek = () => dayAt(-((new Date().getDay() + 6) % 7), 0);
const todayWeekday = () => ((new Date().getDay() + 6) % 7) + 1;
const minutesLabel = (minutes) => {
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return hours === 0 ? `${rest}m` : rest === 0 ? `${hours}h` : `${hours}h ${rest}m`;
};

// [days from today, hour, minute, length in minutes]
const SESSIONS = [
  [0, 0, 5, 25],
  [0, 0, 40, 50],
  [-1, 23, 50, 30], // 10 minutes yesterday, 20 today
  [-2, 9, 0, 30],
  [-5, 9, 0, 60], // the day between breaks the older run
];
const DEFAULT_GOAL = 240;

/** Minutes of the fixture's sessions inside [from, to). */
function minutesWithin(from, to) {
  let total = 0;
  for (const [days, hours, minutes, length] of SESSIONS) {
    const start = dayAt(days, hours, minutes).getTime();
    const end = start + length * 60_000;
    total += Math.max(0, Math.min(end, to.getTime()) - Math.max(start, from.getTime())) / 60_000;
  }
  return total;
}

async function seed(email) {
  const [{ id }] = await restAs(app, email, 'profiles?select=id');
  await restAs(
    app,
    email,
    'focus_sessions',
    { body: SESSIONS.map(([days, hours, minutes, length]) => {
      const start = dayAt(days, hours, minutes);
      return {
        user_id: id,
        session_type: 'pomodoro',
        duration_minutes: length,
        started_at: start.toISOString(),
        ended_at: new Date(start.getTime() + length * 60_000).toISOString(),
      };
    }) },
  );
  const activities = await restAs(
    app,
    email,
    'weekly_tasks',
    { body: ['Read', 'Write'].map((title, position) => ({ user_id: id, title, day_of_week: todayWeekday(), position })) },
  );
  await restAs(app, email, 'daily_tasks', { body: [{ user_id: id, title: 'Groceries' }] });
  await restAs(
    app,
    email,
    'weekly_task_completions',
    { body: activities.map((activity) => ({ user_id: id, task_id: activity.id, title: activity.title, completed_at: dayAt(0, 0, 30).toISOString() })) },
  );
}

/** The value shown in the figure tile labelled `label`. */
const tileValue = (page, label) =>
  page
    .locator('div.dw-card')
    .filter({ has: page.locator('span.dw-label-meta', { hasText: new RegExp(`^${label}$`) }) })
    .locator('span.text-2xl')
    .first();

describe('reports and home', () => {
  test('the home page and the reports page show the figures of a seeded history', async () => {
    const { page, email } = await signedUpPage(app);
    await seed(email);

    // Home: today's sessions by their start day against the default goal, and a three-day streak.
    await page.goto('/app');
    const today = minutesWithin(dayAt(0, 0), dayAt(1, 0)) - 20; // the crossing session started yesterday
    await page.getByText(`${minutesLabel(today)} / 4h`).waitFor();
    assert.equal(await page.getByRole('progressbar').getAttribute('aria-valuenow'), String(Math.round((today / DEFAULT_GOAL) * 100)));
    await page.getByText('2 sessions', { exact: true }).waitFor();
    await page.getByText('3 days', { exact: true }).waitFor();

    // Reports, "week" on opening: the week's clipped total and the plan executed so far.
    await page.goto('/reports');
    const week = minutesWithin(mondayOfThisWeek(), dayAt(7 - todayWeekday() + 1, 0));
    const planned = DEFAULT_GOAL * todayWeekday();
    await tileValue(page, 'Focus').filter({ hasText: minutesLabel(week) }).waitFor();
    const shown = async (label) => (await tileValue(page, label).textContent()).trim();
    assert.equal(await shown('Plan executed'), `${Math.round((week / planned) * 100)}%`);

    // Today: the clipped minutes (25 + 50 + the 20 after midnight), three sessions, the streak.
    assert.equal(await shown('Total focus time'), minutesLabel(95));
    assert.equal(await shown('Completed pomodoros'), '3');
    assert.equal(await shown('Current streak'), '3 days');
    assert.equal(await shown('Longest streak'), '3 days');

    // Completions: two of the three plans for today (two activities, one daily task).
    assert.equal(await shown('Total Completed'), '2');
    assert.equal(await shown('Completion Rate %'), '67%');
  });
});
