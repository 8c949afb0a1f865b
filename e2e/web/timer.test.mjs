// The timer page against a real server: a custom one-minute Pomodoro runs out on a controlled clock and
// its focus session is stored under the chosen category; a countdown finished early stores its minutes.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { restAs, signedUpPage as signedUpPageOf, startApp } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

const signedUpPage = () => signedUpPageOf(app, { displayName: 'Timer Tester', clock: true });
const rest = (email, path) => restAs(app, email, path);

/** Waits until the account has exactly `count` focus sessions (the insert is not awaited by the UI). */
async function focusSessions(email, count) {
  const until = Date.now() + 10_000;
  for (;;) {
    const rows = await rest(email, 'focus_sessions?select=duration_minutes,session_type,is_manual,category_id');
    if (rows.length >= count || Date.now() > until) return rows;
    await new Promise((r) => setTimeout(r, 200));
  }
}

async function createCategory(page, name) {
  await page.getByRole('button', { name: 'New category' }).click();
  await page.getByPlaceholder('Category name').fill(name);
  await page.getByRole('button', { name: 'Create' }).click();
  // The new category becomes the selected one.
  const selector = page.getByLabel('Category', { exact: true });
  await page.waitForFunction(
    ([element, expected]) => element.selectedOptions[0]?.textContent === expected,
    [await selector.elementHandle(), name],
  );
}

describe('timer page', () => {
  test('a one-minute custom Pomodoro runs out and is stored with its category', async () => {
    const { page, email } = await signedUpPage();
    await page.goto('/timer');
    await createCategory(page, 'Violin');

    await page.getByRole('button', { name: 'Custom' }).click();
    const custom = page.getByLabel('Custom duration in minutes');
    await custom.fill('601');
    await page.getByText('Use a value between 1 and 600.').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Start focus' }).isDisabled(), true);

    await custom.fill('1');
    await page.getByRole('button', { name: 'Start focus' }).click();
    await page.getByRole('heading', { name: 'Active session' }).waitFor();
    assert.match(await page.getByRole('timer').innerText(), /^0[01]:\d\d$/);

    await page.clock.fastForward('01:05');
    await page.getByRole('button', { name: 'Start break' }).waitFor();
    assert.equal((await page.getByTestId('session-state').textContent()).trim(), 'Focus complete');

    const [violin] = await rest(email, 'categories?select=id,name&name=eq.Violin');
    assert.ok(violin, 'the category was stored');
    const rows = await focusSessions(email, 1);
    assert.equal(rows.length, 1);
    assert.equal(Number(rows[0].duration_minutes), 1);
    assert.equal(rows[0].session_type, 'pomodoro');
    assert.equal(rows[0].category_id, violin.id);
  });

  test('a countdown in Timer mode completed early stores its elapsed minutes', async () => {
    const { page, email } = await signedUpPage();
    await page.goto('/timer');
    await createCategory(page, 'Chess');

    await page.getByRole('button', { name: 'Timer', exact: true }).click();
    await page.getByRole('button', { name: '25 minutes' }).click();
    await page.getByRole('button', { name: 'Start focus' }).click();
    await page.getByRole('heading', { name: 'Active session' }).waitFor();

    // Ninety seconds in, with the clock held still so the elapsed time is exact.
    const startedAt = await page.evaluate(() => Date.now());
    await page.clock.pauseAt(startedAt + 90_000);
    // Fifteen idle seconds of a running clock hid everything but the timer; a mouse move brings it back.
    await page.locator('[data-zen="true"]').waitFor();
    await page.mouse.move(40, 40);
    await page.locator('[data-zen="false"]').waitFor();
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('button', { name: 'Complete', exact: true }).click();
    await page.getByText('Session complete').waitFor();
    assert.equal(await page.getByText('01:30', { exact: true }).count(), 1);
    await page.clock.resume();

    const [chess] = await rest(email, 'categories?select=id&name=eq.Chess');
    const rows = await focusSessions(email, 1);
    assert.equal(rows.length, 1);
    assert.equal(rows[0].session_type, 'timer');
    assert.equal(Number(rows[0].duration_minutes), 1.5);
    assert.equal(rows[0].category_id, chess.id);
  });

  test('the floating mini timer opens in its own window, the strip gives way, and Exit there ends the session', async () => {
    const { page } = await signedUpPage();
    await page.goto('/timer');
    await createCategory(page, 'Poetry');
    await page.getByRole('button', { name: 'Free', exact: true }).click();
    await page.getByRole('button', { name: 'Start focus' }).click();
    await page.getByRole('heading', { name: 'Active session' }).waitFor();

    await page.getByRole('link', { name: 'Reports' }).first().click();
    await page.waitForURL((url) => url.pathname === '/reports');
    const strip = page.locator('aside [data-testid="global-mini-timer"]');
    await strip.waitFor();

    const opened = page.context().waitForEvent('page');
    await strip.getByRole('button', { name: 'Toggle Floating Mini-Timer (Alt + P)' }).click();
    const floating = await opened;
    await floating.getByRole('timer').waitFor();
    assert.equal(await floating.getByText('Poetry').count(), 1);
    await strip.waitFor({ state: 'detached' });

    const closed = floating.waitForEvent('close');
    // Exit closes the window, sometimes before the click itself has returned; the close event is
    // what the test waits for.
    await floating
      .getByRole('button', { name: 'Exit' })
      .click()
      .catch((error) => {
        if (!/has been closed/.test(String(error?.message))) throw error;
      });
    await closed;
    // The session is over, so the strip stays away although the floating window is gone.
    assert.equal(await page.getByTestId('global-mini-timer').count(), 0);
  });

  test('a running Pomodoro with its controls faded runs no animation in its ring or clock between ticks', async () => {
    const { page } = await signedUpPage();
    await page.goto('/timer');
    await createCategory(page, 'Etudes');
    await page.getByRole('button', { name: 'Start focus' }).click();
    await page.getByRole('heading', { name: 'Active session' }).waitFor();
    await page.clock.fastForward('00:16');
    await page.locator('[data-zen="true"]').waitFor();
    await page.clock.runFor(2_000);

    // Across several ticks, at each quarter second: nothing in the ring or the clock is animating;
    // they change once a second and are drawn at once. (The chrome's one-off fade when the controls
    // hide runs on the browser's own clock, which the test's clock does not drive, so it is left out.)
    const running = [];
    for (let step = 0; step < 16; step += 1) {
      await page.clock.runFor(250);
      running.push(
        ...(await page.evaluate(() =>
          document
            .getAnimations()
            .filter((animation) => animation.effect?.target?.closest?.('svg, [role="timer"]'))
            .map((animation) => `${animation.constructor.name} on ${animation.effect.target.tagName}`),
        )),
      );
    }
    assert.deepEqual(running, []);
  });
});
