// The weekly routine under load, in headless Chromium against a private server:
// 1. 200 activities in the week: the switch from the day view to the week grid (and back), timed in the
//    page from the click to the frame after the last row is in the document, with the main thread's
//    scripting and rendering over the same span read from a performance trace;
// 2. 50 untimed activities in today's list: a keyboard drag (Space, then arrow presses, then Escape),
//    the scripting of each arrow press from its key event up to the next one.

import { writeFile } from 'node:fs/promises';
import { restAs, signedUpPage, startApp } from '../../../e2e/web/harness.mjs';
import { printProfile, startProfiler } from '../cpuProfile.mjs';
import { RENDERING, SCRIPTING, TRACE_CATEGORIES, mainThreadEvents, markInstants, summary, timeIn } from '../mainThreadTrace.mjs';

const RUNS = Number(process.env.RUNS ?? 15);
const WEEK_COUNT = 200;
// The floor: the same switch with one activity a day, run beside the full week, since the machine's speed
// drifts between days and a figure alone cannot be compared with the target.
const FLOOR_COUNT = 7;
const DAY_COUNT = 50;
const DRAG_STEPS = Number(process.env.DRAG_STEPS ?? 40);

/** Today's weekday as the app numbers it (Monday 1 … Sunday 7). */
const todayWeekday = () => ((new Date().getDay() + 6) % 7) + 1;

/** A new account's page (1280×900) and e-mail, signed up through the form. */
async function signUp(app) {
  const { page, email } = await signedUpPage(app);
  await page.setViewportSize({ width: 1280, height: 900 });
  return { page, email };
}

/** Inserts the rows `rowsFor(userId, categoryIds)` makes into the account's weekly activities. */
async function seed(app, email, rowsFor) {
  const [{ id }] = await restAs(app, email, 'profiles?select=id');
  const categories = await restAs(app, email, 'categories?select=id');
  await restAs(app, email, 'weekly_tasks', { body: rowsFor(id, categories.map((c) => c.id)) });
}

const weekRows = (count) => (userId, categories) =>
  Array.from({ length: count }, (_, index) => ({
    user_id: userId,
    title: `Activity ${index}`,
    day_of_week: (index % 7) + 1,
    position: Math.floor(index / 7),
    category_id: categories[index % categories.length],
    target_minutes: 25 + (index % 4) * 15,
    start_time: index % 3 === 0 ? `${String(8 + (index % 10)).padStart(2, '0')}:00` : null,
  }));

const dayRows = (userId, categories) =>
  Array.from({ length: DAY_COUNT }, (_, index) => ({
    user_id: userId,
    title: `Step ${index}`,
    day_of_week: todayWeekday(),
    position: index,
    category_id: categories[index % categories.length],
    target_minutes: 30,
    start_time: null,
  }));

async function traced(page, work) {
  const browser = page.context().browser();
  await browser.startTracing(page, { categories: TRACE_CATEGORIES });
  await work();
  return JSON.parse((await browser.stopTracing()).toString('utf8'));
}

async function weekGridSwitches(app, count = WEEK_COUNT) {
  const { page, email } = await signUp(app);
  await seed(app, email, weekRows(count));
  await page.goto('/weekly-tasks');
  await page.locator('[data-activity-id]').first().waitFor();

  // One click in the page itself, from the click to the next frame after `wanted` rows are in the page,
  // between two marks that the trace keeps.
  const timeSwitch = (label, wanted, mark) =>
    page.evaluate(
      ([name, rows, markName]) =>
        new Promise((resolve) => {
          const button = [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === name);
          performance.mark(`${markName}-start`);
          const started = performance.now();
          button.click();
          const check = () => {
            if (document.querySelectorAll('[data-activity-id]').length >= rows) {
              requestAnimationFrame(() =>
                setTimeout(() => {
                  performance.mark(`${markName}-end`);
                  resolve(performance.now() - started);
                }, 0),
              );
            } else requestAnimationFrame(check);
          };
          check();
        }),
      [label, wanted, mark],
    );

  for (let warm = 0; warm < 2; warm += 1) {
    await timeSwitch('Week View', count, 'warm');
    await timeSwitch('Focus on Day', 1, 'warm');
  }
  const toGrid = [];
  const toDay = [];
  const trace = await traced(page, async () => {
    for (let run = 0; run < RUNS; run += 1) {
      toGrid.push(await timeSwitch('Week View', count, 'to-grid'));
      await page.waitForTimeout(100);
      toDay.push(await timeSwitch('Focus on Day', 1, 'to-day'));
      await page.waitForTimeout(100);
    }
  });
  const events = mainThreadEvents(trace);
  const spans = (name) => {
    const starts = markInstants(trace, `${name}-start`);
    const ends = markInstants(trace, `${name}-end`);
    return starts.map((start, index) => [start, ends[index]]);
  };
  const cost = (name, kinds) => spans(name).map(([from, to]) => timeIn(events, kinds, from, to));
  const threadCost = (name, kinds) => spans(name).map(([from, to]) => threadTimeIn(events, kinds, from, to));
  console.log(`[week-grid] ${count} activities, day view → week grid`);
  console.log(`  scripting  ${summary(cost('to-grid', SCRIPTING))}${count === WEEK_COUNT ? ' (target 50 ms)' : ' (floor)'}`);
  console.log(`  scripting, thread time  ${summary(threadCost('to-grid', SCRIPTING))}`);
  console.log(`  rendering  ${summary(cost('to-grid', RENDERING))}`);
  console.log(`  drawn      ${summary(toGrid)} (click to the frame after the last row)`);
  console.log(`[week-grid] week grid → day view`);
  console.log(`  scripting  ${summary(cost('to-day', SCRIPTING))}`);
  console.log(`  drawn      ${summary(toDay)}`);
  if (process.env.PROFILE) {
    // Profiled apart from the traced runs: the profiler's own cost stays out of the figures above.
    const profiles = [];
    for (let run = 0; run < RUNS; run += 1) {
      const session = await startProfiler(page);
      await timeSwitch('Week View', count, 'profiled');
      profiles.push((await session.send('Profiler.stop')).profile);
      if (process.env.PROFILE !== '1') await writeFile(`${process.env.PROFILE}.switch-${run}`, JSON.stringify(profiles.at(-1)));
      await timeSwitch('Focus on Day', 1, 'profiled');
    }
    printProfile(profiles, RUNS);
  }
  await page.close();
}

async function keyboardDrag(app) {
  const { page, email } = await signUp(app);
  await seed(app, email, dayRows);
  await page.goto('/weekly-tasks');
  await page.locator('[data-activity-id]').nth(DAY_COUNT - 1).waitFor();
  // The page's other reads (sessions, goals) land before the drag, not during its first steps.
  await page.waitForLoadState('networkidle');
  await page.waitForTimeout(500);
  const handle = page.locator('[data-reorder-handle]').first();
  await handle.focus();
  // A drag that no longer moves would be cheap too: a short one, untimed, must be heard moving.
  await page.keyboard.press('Space');
  await page.waitForTimeout(300);
  for (let step = 0; step < 3; step += 1) {
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(150);
  }
  const heard = page.locator('[aria-live]').filter({ hasText: 'Step 0 is over position 4.' }).first();
  await heard.waitFor({ state: 'attached', timeout: 5000 }).catch(async (error) => {
    throw new Error(`the drag was not heard moving: ${(await page.locator('[aria-live]').allTextContents()).join(' | ')}`, { cause: error });
  });
  await page.keyboard.press('Escape');
  await page.waitForTimeout(500);
  const profiler = process.env.PROFILE ? await startProfiler(page) : null;
  const trace = await traced(page, async () => {
    await page.keyboard.press('Space');
    await page.waitForTimeout(300);
    for (let step = 0; step < DRAG_STEPS; step += 1) {
      await page.keyboard.press(step < DRAG_STEPS / 2 ? 'ArrowDown' : 'ArrowUp');
      await page.waitForTimeout(150);
    }
    await page.keyboard.press('Escape');
    await page.waitForTimeout(300);
  });
  const events = mainThreadEvents(trace);
  const keys = events.filter((e) => e.name === 'EventDispatch' && e.args?.data?.type === 'keydown').map((e) => e.ts);
  // The arrow presses are the key events between the lift (first) and the cancel (last).
  const steps = keys.slice(1, -1).map((from, index) => timeIn(events, SCRIPTING, from, keys[index + 2]));
  console.log(`[week-grid] keyboard drag in a day of ${DAY_COUNT} activities, per arrow press`);
  console.log(`  scripting  ${summary(steps)} (target p95 4 ms)`);
  // The same on the thread's own clock: what the step cost the CPU, without the time the system gave
  // the thread's core to other work (the machine is shared).
  const cpuSteps = keys.slice(1, -1).map((from, index) => threadTimeIn(events, SCRIPTING, from, keys[index + 2]));
  console.log(`  scripting, thread time  ${summary(cpuSteps)}`);
  if (process.env.DETAIL) printDetail(events, keys[1], keys[keys.length - 1], steps.length);
  if (profiler) {
    const { profile } = await profiler.send('Profiler.stop');
    if (process.env.PROFILE !== '1') await writeFile(process.env.PROFILE, JSON.stringify(profile));
    printProfile([profile], steps.length);
  }
  await page.close();
}

/** DETAIL=1: the costliest event kinds between two instants (nested ones included), per step. */
/** Like `timeIn`, on the thread's clock (`tdur`) where the trace has it. */
function threadTimeIn(events, kinds, from, to) {
  let total = 0;
  let openUntil = 0;
  for (const event of events) {
    if (!kinds.has(event.name) || event.ts < from || event.ts >= to || event.ts < openUntil) continue;
    total += event.tdur ?? event.dur ?? 0;
    openUntil = event.ts + (event.dur ?? 0);
  }
  return total / 1000;
}

function printDetail(events, from, to, count) {
  const byName = new Map();
  for (const event of events) {
    if (event.ts < from || event.ts >= to) continue;
    byName.set(event.name, (byName.get(event.name) ?? 0) + (event.dur ?? 0) / 1000);
  }
  const styled = events
    .filter((e) => e.name === 'UpdateLayoutTree' && e.ts >= from && e.ts < to)
    .reduce((sum, e) => sum + (e.args?.elementCount ?? 0), 0);
  console.log(`    elements styled again      ${(styled / count).toFixed(0)} per step`);
  for (const [name, ms] of [...byName].sort((a, b) => b[1] - a[1]).slice(0, 12)) {
    console.log(`    ${name.padEnd(28)} ${(ms / count).toFixed(2)} ms per step`);
  }
  // The scripting that counts, by the task it ran in (outermost events only, as the figure counts them).
  const byTask = new Map();
  let openUntil = 0;
  for (const event of events) {
    if (!SCRIPTING.has(event.name) || event.ts < from || event.ts >= to || event.ts < openUntil) continue;
    openUntil = event.ts + (event.dur ?? 0);
    const data = event.args?.data ?? {};
    const task = `${event.name} ${data.type ?? data.functionName ?? ''}`.trim();
    const known = byTask.get(task) ?? { ms: 0, count: 0 };
    byTask.set(task, { ms: known.ms + (event.tdur ?? event.dur ?? 0) / 1000, count: known.count + 1 });
  }
  console.log('    scripting by task (thread time)');
  for (const [task, { ms, count: times }] of [...byTask].sort((a, b) => b[1].ms - a[1].ms).slice(0, 10)) {
    console.log(`      ${task.padEnd(34)} ${(ms / count).toFixed(2)} ms per step (${(times / count).toFixed(1)} a step)`);
  }
}

const app = await startApp();
try {
  const only = process.env.ONLY;
  if (!only || only === 'switch') {
    await weekGridSwitches(app, FLOOR_COUNT);
    await weekGridSwitches(app);
  }
  if (!only || only === 'drag') await keyboardDrag(app);
} finally {
  await app.stop();
}
