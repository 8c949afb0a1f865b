// Traces the running timer screen in headless Chromium and sums, per second of trace, the main
// thread's scripting and rendering time and the number of paints.

import { writeFileSync } from 'node:fs';
import { startApp, uniqueEmail } from '../../../e2e/web/harness.mjs';
import { RENDERING, SCRIPTING, mainThreadEvents, timeIn } from '../mainThreadTrace.mjs';

const TRACE_SECONDS = Number(process.env.TRACE_SECONDS ?? 20);
const FADE_WAIT_MS = 17_000; // the session view hides its chrome after 15 s without input

/** Scripting and rendering milliseconds, paints, and the costliest event kinds of the main thread. */
function summarise(trace) {
  const onMain = mainThreadEvents(trace);
  const paints = onMain.filter((e) => e.name === 'Paint').length;
  const byName = new Map();
  for (const event of onMain) byName.set(event.name, (byName.get(event.name) ?? 0) + (event.dur ?? 0) / 1000);
  const top = [...byName].sort((a, b) => b[1] - a[1]).slice(0, 12);
  return { scripting: timeIn(onMain, SCRIPTING), rendering: timeIn(onMain, RENDERING), paints, top };
}

const app = await startApp();
try {
  const page = await app.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/login?mode=signup');
  await page.getByLabel('Display name').fill('Bench');
  await page.getByLabel('Email').fill(uniqueEmail());
  await page.getByLabel('Password').fill('correct-horse-1');
  await page.getByRole('button', { name: 'Create a free account' }).click();
  await page.waitForURL((url) => url.pathname === '/app');
  await page.goto('/timer');
  await page.getByRole('button', { name: 'Start focus' }).click();
  await page.getByRole('heading', { name: 'Active session' }).waitFor();
  await page.mouse.move(5, 795);
  await page.waitForTimeout(FADE_WAIT_MS);

  const browser = page.context().browser();
  // A kept trace also records where each timer was set (stacks cost time, so only then).
  const stacks = process.env.TRACE_FILE ? ['disabled-by-default-devtools.timeline.stack'] : [];
  await browser.startTracing(page, {
    categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', ...stacks],
  });
  await page.waitForTimeout(TRACE_SECONDS * 1000);
  const raw = (await browser.stopTracing()).toString('utf8');
  if (process.env.TRACE_FILE) writeFileSync(process.env.TRACE_FILE, raw); // for chrome://tracing or a script
  const trace = JSON.parse(raw);
  const { scripting, rendering, paints, top } = summarise(trace);
  const per = (value) => (value / TRACE_SECONDS).toFixed(2);
  console.log(`running timer screen, ${TRACE_SECONDS} s traced in headless Chromium`);
  console.log(`  scripting  ${per(scripting)} ms/s`);
  console.log(`  rendering  ${per(rendering)} ms/s`);
  console.log(`  together   ${per(scripting + rendering)} ms/s (target <= 1 ms/s)`);
  console.log(`  paints     ${per(paints)} /s (one shown second: 1 /s)`);
  if (process.env.TRACE_DETAIL) for (const [name, ms] of top) console.log(`    ${name.padEnd(28)} ${per(ms)} ms/s`);
} finally {
  await app.stop();
}
