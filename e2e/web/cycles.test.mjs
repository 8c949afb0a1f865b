// Study cycles against a real server: a cycle is created in the editor, its first subject runs on a
// controlled clock across a reload (Continue resumes from the saved deadline), the break is completed
// from the menu, the second subject by the skip shortcut; each subject is stored as a "cycle" session.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { keyboardDrag, restAs, signedUpPage as signedUpPageOf, startApp } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

const signedUpPage = () => signedUpPageOf(app, { displayName: 'Cycle Tester', clock: true });
const rest = (email, path) => restAs(app, email, path);

async function cycleSessions(email, count) {
  const until = Date.now() + 10_000;
  for (;;) {
    const rows = await rest(
      email,
      'focus_sessions?select=duration_minutes,session_type,cycle_id,category_id&order=started_at.asc',
    );
    if (rows.length >= count || Date.now() > until) return rows;
    await new Promise((r) => setTimeout(r, 200));
  }
}

async function addStep(dialog, type, label, minutes) {
  await dialog.getByRole('button', { name: type, exact: true }).click();
  await dialog.getByLabel('Step label').fill(label);
  if (minutes !== undefined) await dialog.getByLabel('Minutes').fill(String(minutes));
  await dialog.getByRole('button', { name: 'Add step' }).click();
}

describe('study cycles', () => {
  test('a cycle runs two subjects across a reload and stores them as "cycle" sessions', async () => {
    const { page, email } = await signedUpPage();
    await page.goto('/timer');
    await page.getByRole('link', { name: 'Study cycle' }).first().click();
    await page.waitForURL((url) => url.pathname === '/cycles');
    await page.getByText('No study cycles yet.', { exact: false }).waitFor();

    await page.getByRole('button', { name: 'New cycle' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByPlaceholder('Cycle name — e.g. Exam week').fill('Exam week');
    await addStep(dialog, 'Subject', 'Calculus');
    await addStep(dialog, 'Short break', 'Short break');
    await addStep(dialog, 'Subject', 'Physics');
    await addStep(dialog, 'Long break', 'Long break', 20);
    await dialog.getByRole('button', { name: 'Save cycle' }).click();
    await dialog.waitFor({ state: 'detached' });

    const card = page.getByTestId('cycle-card');
    await card.getByText('4 steps · 130 minutes').waitFor();
    const [cycle] = await rest(email, 'study_cycles?select=id,name,study_cycle_items(label,position,duration_minutes)');
    assert.equal(cycle.name, 'Exam week');
    assert.deepEqual(
      cycle.study_cycle_items.sort((a, b) => a.position - b.position).map((i) => [i.label, Number(i.duration_minutes)]),
      [['Calculus', 50], ['Short break', 10], ['Physics', 50], ['Long break', 20]],
    );

    // Calculus: ten minutes, then the page reloads while it runs.
    await card.getByRole('button', { name: '[ Start ]' }).click();
    const player = page.getByRole('region', { name: 'Study cycle' });
    await player.getByRole('button', { name: 'Start', exact: true }).click();
    await player.getByRole('button', { name: 'Pause' }).waitFor();
    await page.clock.fastForward('10:00');
    await page.reload();
    await page.getByTestId('cycle-progress').waitFor();
    assert.equal(await page.getByTestId('cycle-progress').innerText(), 'In progress · 0/4');
    await page.getByRole('button', { name: '[ Continue ]' }).click();
    assert.match(await player.getByRole('timer').innerText(), /^(40:00|39:5\d)$/);
    await player.getByRole('button', { name: 'Pause' }).waitFor();

    // The saved deadline ends the step.
    await page.clock.fastForward('40:05');
    await player.getByTestId('step-complete').waitFor();
    await player.getByRole('button', { name: 'Start next' }).click();

    // The break is completed from the menu; then Physics runs six minutes and is skipped with "n".
    await page.mouse.move(30, 30);
    await player.getByRole('button', { name: 'Cycle options' }).click();
    await player.getByRole('menuitem', { name: 'Complete step' }).click();
    await player.getByRole('button', { name: 'Start next' }).click();
    assert.match(await player.getByTestId('cycle-step').innerText(), /^Physics · 03 \/ 04$/);
    const startedAt = await page.evaluate(() => Date.now());
    await page.clock.pauseAt(startedAt + 360_000);
    await page.keyboard.press('n');
    await player.getByTestId('step-complete').waitFor();
    await page.clock.resume();

    const rows = await cycleSessions(email, 2);
    assert.deepEqual(
      rows.map((r) => [r.session_type, Number(r.duration_minutes), r.cycle_id]),
      [
        ['cycle', 50, cycle.id],
        ['cycle', 6, cycle.id],
      ],
    );
    assert.ok(rows.every((r) => r.category_id), 'subjects are filed under their category');

    // Closing keeps the place: three of four steps done, and the sequence cannot be reordered meanwhile.
    await player.getByRole('button', { name: 'Close' }).click();
    assert.equal(await page.getByTestId('cycle-progress').innerText(), 'In progress · 3/4');
    assert.equal(await card.getByRole('button', { name: 'Reorder subject or step — Physics' }).getAttribute('aria-disabled'), 'true');
    await card.getByText('Finish or exit the active cycle before changing its sequence.').waitFor();
  });

  test("another cycle's steps are reordered with the keyboard and the new order is stored", async () => {
    const { page, email } = await signedUpPageOf(app, { displayName: 'Cycle Tester' });
    await page.goto('/cycles');
    await page.getByRole('button', { name: 'New cycle' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByPlaceholder('Cycle name — e.g. Exam week').fill('Quick');
    await addStep(dialog, 'Subject', 'Reading');
    await addStep(dialog, 'Short break', 'Stretch');
    await addStep(dialog, 'Long break', 'Walk');
    await dialog.getByRole('button', { name: 'Save cycle' }).click();
    await dialog.waitFor({ state: 'detached' });

    const handle = page.getByRole('button', { name: 'Reorder subject or step — Walk' });
    const { said, moveUpTo } = keyboardDrag(page);
    await handle.focus();
    await page.keyboard.press('Space');
    await said(/Walk (is over|at) position 3\./);
    await moveUpTo('Walk is over position 2.');
    await moveUpTo('Walk is over position 1.');
    await page.keyboard.press('Space');
    await page
      .getByTestId('cycles-announcement')
      .filter({ hasText: 'Walk moved to position 1.' })
      .waitFor({ state: 'attached' });

    const [cycle] = await rest(email, 'study_cycles?select=study_cycle_items(label,position)');
    assert.deepEqual(
      cycle.study_cycle_items.sort((a, b) => a.position - b.position).map((i) => i.label),
      ['Walk', 'Reading', 'Stretch'],
    );
  });
});
