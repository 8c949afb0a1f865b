// The weekly routine against a real server: an untimed activity is moved with the keyboard (lift, move,
// drop; down a long day, the page scrolling along), with the mouse (inside its day, and in the week grid
// to another day) and by touch (only after the press has been held), and the new order is stored and
// announced; the week grid shows each day's focused minutes from the stored sessions, leaving out a
// session that starts at Sunday 23:59:30.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { keyboardDrag, restAs, signedUpPage, startApp } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

/** Monday 00:00 of this week, local time, as the page counts weeks. */
function mondayOfThisWeek() {
  const monday = new Date();
  monday.setHours(0, 0, 0, 0);
  monday.setDate(monday.getDate() - ((monday.getDay() + 6) % 7));
  return monday;
}
const todayWeekday = () => ((new Date().getDay() + 6) % 7) + 1;
const at = (days, hours, minutes = 0, seconds = 0) => {
  const date = mondayOfThisWeek();
  date.setDate(date.getDate() + days);
  date.setHours(hours, minutes, seconds, 0);
  return date;
};

async function seedActivities(email, titles, day = todayWeekday()) {
  const [{ id }] = await restAs(app, email, 'profiles?select=id');
  await restAs(
    app,
    email,
    'weekly_tasks',
    { body: titles.map((title, position) => ({ user_id: id, title, day_of_week: day, position, target_minutes: 30 })) },
  );
  return id;
}

const centreOf = async (locator) => {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
};

/**
 * Presses the mouse on `handle`, moves it past the 6 px the drag needs to start, then in small steps until
 * the centre of the handle's row (`row`) lies on `target`, and lets go.
 */
async function mouseDrag(page, handle, row, target) {
  const start = await centreOf(handle);
  const rowCentre = await centreOf(row);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x, start.y - 10, { steps: 2 });
  await page.mouse.move(target.x - (rowCentre.x - start.x), target.y - (rowCentre.y - start.y), { steps: 15 });
  await page.mouse.up();
}

/** The stored titles by position, read again for up to 10 s until `first` leads (the save is async). */
async function storedOrder(email, first) {
  const until = Date.now() + 10_000;
  for (;;) {
    const titles = (await restAs(app, email, 'weekly_tasks?select=title,position&order=position.asc')).map((row) => row.title);
    if (titles[0] === first || Date.now() > until) return titles;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

describe('weekly routine', () => {
  test('an activity moved with the keyboard is stored in its new place and announced', async () => {
    const { page, email } = await signedUpPage(app);
    await seedActivities(email, ['Read', 'Write', 'Review']);
    await page.goto('/weekly-tasks');
    const handle = page.getByRole('button', { name: 'Reorder activity — Review' });
    await handle.waitFor();

    const { said, moveUpTo } = keyboardDrag(page);
    await handle.focus();
    await page.keyboard.press('Space');
    await said(/Review (is over|at) position 3\./);
    await moveUpTo('Review is over position 2.');
    await moveUpTo('Review is over position 1.');
    await page.keyboard.press('Space');
    await page.getByTestId('weekly-announcement').filter({ hasText: 'Review moved to position 1.' }).waitFor({ state: 'attached' });

    const order = await storedOrder(email, 'Review');
    assert.deepEqual(order, ['Review', 'Read', 'Write']);
    // The keyboard stays on the handle through the save: a further Space lifts the row again and does
    // not reach its other controls (its completion box).
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('title')), 'Reorder activity — Review');

    await page.reload();
    const titles = page.locator('[data-activity-id]');
    await titles.first().waitFor();
    assert.deepEqual(
      (await titles.allTextContents()).map((text) => text.match(/Read|Write|Review/)?.[0]),
      ['Review', 'Read', 'Write'],
    );
  });

  test('a keyboard drag down a long day scrolls the page along, keeping the row in the window; a wheel moves the rows under it', async () => {
    const { page, email } = await signedUpPage(app);
    const titles = Array.from({ length: 30 }, (_, index) => `Step ${index}`);
    await seedActivities(email, titles);
    await page.goto('/weekly-tasks');
    const handle = page.getByRole('button', { name: 'Reorder activity — Step 0' });
    await handle.waitFor();

    const { said } = keyboardDrag(page);
    await handle.focus();
    await page.keyboard.press('Space');
    await said('Picked up Step 0 at position 1.');
    for (let position = 2; position <= 21; position += 1) {
      // The list listens for arrows a moment after the pick-up: the first press may come too early.
      for (let attempt = 1; ; attempt += 1) {
        await page.keyboard.press('ArrowDown');
        try {
          await said(`Step 0 is over position ${position}.`, 2000);
          break;
        } catch (error) {
          if (position > 2 || attempt === 5) throw error;
        }
      }
    }
    // Where the row settles once its slides are over.
    await page.waitForFunction(() => document.getAnimations().length === 0);
    const shown = await page.evaluate(() => {
      const row = document.querySelector('li[data-dragging="true"]').getBoundingClientRect();
      return { scrolled: window.scrollY, top: row.top, bottom: row.bottom, height: window.innerHeight };
    });
    assert.ok(shown.scrolled > 0, 'the page scrolled');
    assert.ok(shown.top >= 0 && shown.bottom <= shown.height, `the row is in the window: ${JSON.stringify(shown)}`);

    // Scrolled back by the wheel, the row keeps its place in the window and the rows pass under it.
    await page.mouse.move(400, shown.height / 2);
    await page.mouse.wheel(0, -140);
    await page.waitForFunction((y) => window.scrollY === y, shown.scrolled - 140);
    await said('Step 0 is over position 19.');
    await page.waitForFunction(() => document.getAnimations().length === 0);
    const top = await page.evaluate(() => document.querySelector('li[data-dragging="true"]').getBoundingClientRect().top);
    assert.ok(Math.abs(top - shown.top) < 1, `the row stayed at ${shown.top}: ${top}`);
    await page.keyboard.press('Space');

    const order = await storedOrder(email, 'Step 1');
    assert.deepEqual(order, [...titles.slice(1, 19), 'Step 0', ...titles.slice(19)]);
  });

  test('an activity dragged with the mouse is stored in its new place, inside its day and on another day', async () => {
    const { page, email } = await signedUpPage(app);
    await seedActivities(email, ['Read', 'Write', 'Review']);
    await page.goto('/weekly-tasks');
    const handle = page.getByRole('button', { name: 'Reorder activity — Review' });
    await handle.waitFor();
    const row = (title) => page.locator('[data-activity-id]', { hasText: title });

    await mouseDrag(page, handle, row('Review'), await centreOf(row('Read')));
    await page.getByTestId('weekly-announcement').filter({ hasText: 'Review moved to position 1.' }).waitFor({ state: 'attached' });
    assert.deepEqual(await storedOrder(email, 'Review'), ['Review', 'Read', 'Write']);

    // In the week grid, Write leaves today for the empty drop area of another day.
    const otherDay = (todayWeekday() % 7) + 1;
    const otherDayName = ['MONDAY', 'TUESDAY', 'WEDNESDAY', 'THURSDAY', 'FRIDAY', 'SATURDAY', 'SUNDAY'][otherDay - 1];
    await page.getByRole('button', { name: 'Week View' }).click();
    const area = page.locator(`[data-drop-day="${otherDay}"]`);
    await area.waitFor();
    await mouseDrag(page, page.getByRole('button', { name: 'Reorder activity — Write' }), row('Write'), await centreOf(area));
    await page
      .getByTestId('weekly-announcement')
      .filter({ hasText: `Write moved to ${otherDayName}, position 1.` })
      .waitFor({ state: 'attached' });
    const stored = await restAs(app, email, 'weekly_tasks?select=title,day_of_week,position&order=day_of_week.asc,position.asc');
    assert.deepEqual(
      stored.map((activity) => [activity.title, activity.day_of_week, activity.position]),
      [
        ['Review', todayWeekday(), 0],
        ['Read', todayWeekday(), 1],
        ['Write', otherDay, 0],
      ].sort((a, b) => a[1] - b[1] || a[2] - b[2]),
    );
    await area.locator('[data-activity-id]', { hasText: 'Write' }).waitFor();
  });

  test('a touch drag starts only once the press has been held, and its drop is stored', async () => {
    const { page, email } = await signedUpPage(app);
    await seedActivities(email, ['Read', 'Write', 'Review']);
    await page.goto('/weekly-tasks');
    const handle = page.getByRole('button', { name: 'Reorder activity — Review' });
    await handle.waitFor();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    const touch = (type, point) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: point ? [point] : [] });
    const slide = async (from, dy) => {
      for (let step = 1; step <= 10; step += 1) await touch('touchMove', { x: from.x, y: from.y + (dy * step) / 10 });
      await touch('touchEnd');
    };
    const start = await centreOf(handle);
    const rowHeight = (await centreOf(page.locator('[data-activity-id]', { hasText: 'Review' }))).y -
      (await centreOf(page.locator('[data-activity-id]', { hasText: 'Write' }))).y;

    // A swipe that moves at once is no drag: it would have put Review first.
    await touch('touchStart', start);
    await slide(start, -2 * rowHeight);
    // Held still past the press delay, the same finger movement drags: one place up.
    await touch('touchStart', start);
    await page.waitForTimeout(400);
    await slide(start, -rowHeight);

    await page.getByTestId('weekly-announcement').filter({ hasText: 'Review moved to position 2.' }).waitFor({ state: 'attached' });
    assert.deepEqual(await storedOrder(email, 'Read'), ['Read', 'Review', 'Write']);
  });

  test("the week grid shows each day's focused minutes from the stored sessions", async () => {
    const { page, email } = await signedUpPage(app);
    const [{ id }] = await restAs(app, email, 'profiles?select=id');
    const session = (start, minutes) => ({
      user_id: id,
      session_type: 'pomodoro',
      duration_minutes: minutes,
      started_at: start.toISOString(),
      ended_at: new Date(start.getTime() + minutes * 60_000).toISOString(),
    });
    await restAs(app, email, 'focus_sessions', { body: [
      session(at(0, 9), 25),
      session(at(0, 14), 50),
      session(at(2, 23, 50), 20), // Wednesday, running past midnight: counted on the day it starts
      session(at(6, 23, 59, 30), 1), // Sunday 23:59:30: outside the week's whole minutes
      session(at(-1, 10), 45), // last Sunday
    ] });
    await page.goto('/weekly-tasks');
    await page.getByRole('button', { name: 'Week View' }).click();
    const shown = async (day) => (await page.getByTestId(`focused-${day}`).textContent()).split(' / ')[0];
    await page.getByTestId('focused-1').filter({ hasText: /^1h 15m/ }).waitFor();
    assert.deepEqual(await Promise.all([1, 2, 3, 4, 5, 6, 7].map(shown)), ['1h 15m', '0m', '20m', '0m', '0m', '0m', '0m']);
  });
});
