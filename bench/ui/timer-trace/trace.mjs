// Traces the running timer screen in headless Chromium and sums, per second of trace, the main
// thread's scripting and rendering time and the number of paints.

import { readFileSync, writeFileSync } from 'node:fs';
import { startApp, uniqueEmail } from '../../../e2e/web/harness.mjs';
import { printProfile, startProfiler } from '../cpuProfile.mjs';
import { RENDERING, SCRIPTING, mainThreadEvents, timeIn } from '../mainThreadTrace.mjs';

const TRACE_SECONDS = Number(process.env.TRACE_SECONDS ?? 20);
// The session view hides its chrome after 15 s without input; TRACE_SETTLE_SECONDS waits longer (the
// engine's memory reducer runs a few full collections in the first half minute after the page loads).
const FADE_WAIT_MS = Math.max(17, Number(process.env.TRACE_SETTLE_SECONDS ?? 17)) * 1000;

// The floor: a ring and a clock changing once a second in plain DOM, nothing else on the page (the
// same page the host bench shows in a bare window).
const FLOOR_PAGE = new URL('../../host/page/ticking-clock.html', import.meta.url);
const FLOOR_SETTLE_MS = 10_000;

/**
 * Scripting and rendering milliseconds, frames painted (outermost paints: a frame's paint of the
 * document holds the paints of its parts), and the costliest event kinds of the main thread.
 */
function summarise(trace) {
  const onMain = mainThreadEvents(trace);
  let paints = 0;
  let paintOpenUntil = 0;
  for (const event of onMain) {
    if (event.name !== 'Paint' || event.ts < paintOpenUntil) continue;
    paints += 1;
    paintOpenUntil = event.ts + (event.dur ?? 0);
  }
  const byName = new Map();
  for (const event of onMain) byName.set(event.name, (byName.get(event.name) ?? 0) + (event.dur ?? 0) / 1000);
  const top = [...byName].sort((a, b) => b[1] - a[1]).slice(0, 12);
  return { scripting: timeIn(onMain, SCRIPTING), rendering: timeIn(onMain, RENDERING), paints, top };
}

/**
 * With TRACE_PROFILE=1: the page's JavaScript by function over the same window, per second, from a
 * sampling profile, and where it allocates (bytes sampled, collected ones included).
 */
async function printJsProfile(page) {
  const cdp = await startProfiler(page);
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.startSampling', { samplingInterval: 1024, includeObjectsCollectedByMajorGC: true, includeObjectsCollectedByMinorGC: true });
  await page.waitForTimeout(TRACE_SECONDS * 1000);
  const { profile } = await cdp.send('Profiler.stop');
  const { profile: heap } = await cdp.send('HeapProfiler.stopSampling');
  console.log(`page JavaScript, ${TRACE_SECONDS} s sampled, ms per second:`);
  printProfile([profile], TRACE_SECONDS);
  const bytes = new Map();
  const walk = (node) => {
    const { functionName, url, lineNumber } = node.callFrame;
    const site = `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber + 1}`;
    if (node.selfSize) bytes.set(site, (bytes.get(site) ?? 0) + node.selfSize);
    for (const child of node.children ?? []) walk(child);
  };
  walk(heap.head);
  const allocated = [...bytes.values()].reduce((a, b) => a + b, 0);
  console.log(`sampled allocations: ${(allocated / 1024).toFixed(0)} KiB`);
  for (const [site, size] of [...bytes].sort((a, b) => b[1] - a[1]).slice(0, 15)) {
    console.log(`  ${(size / 1024).toFixed(1)} KiB  ${site}`);
  }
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
  if (process.env.TRACE_SCREENSHOT) await page.screenshot({ path: process.env.TRACE_SCREENSHOT });

  if (process.env.TRACE_PROFILE) {
    await printJsProfile(page);
  } else {
    const timerScreen = await traceOf(page, process.env.TRACE_FILE);
    // The floor after the app, in the same browser warmed up by it, with the app's page closed.
    await page.close();
    const floorPage = await app.newPage();
    await floorPage.setViewportSize({ width: 1280, height: 800 });
    await floorPage.setContent(readFileSync(FLOOR_PAGE, 'utf8'));
    await floorPage.waitForTimeout(FLOOR_SETTLE_MS);
    printBeside(timerScreen, await traceOf(floorPage));
  }
} finally {
  await app.stop();
}

/** The summary of a trace of `page` over TRACE_SECONDS; the raw trace kept at `keepAt` if given. */
async function traceOf(page, keepAt) {
  const browser = page.context().browser();
  // A kept trace also records where each timer was set (stacks cost time, so only then).
  const stacks = process.env.TRACE_FILE ? ['disabled-by-default-devtools.timeline.stack'] : [];
  await browser.startTracing(page, {
    categories: process.env.TRACE_LIGHT ? ['devtools.timeline', ...stacks] : ['devtools.timeline', 'disabled-by-default-devtools.timeline', ...stacks],
  });
  await page.waitForTimeout(TRACE_SECONDS * 1000);
  const raw = (await browser.stopTracing()).toString('utf8');
  if (keepAt) writeFileSync(keepAt, raw); // for chrome://tracing or a script
  return summarise(JSON.parse(raw));
}

/** The running timer screen's figures per second, beside the ticking floor's and their ratio. */
function printBeside(app, floor) {
  const per = (value) => value / TRACE_SECONDS;
  const rows = [
    ['scripting', (s) => s.scripting, 'ms/s'],
    ['rendering', (s) => s.rendering, 'ms/s'],
    ['together', (s) => s.scripting + s.rendering, 'ms/s'],
    ['frames', (s) => s.paints, '/s'],
  ];
  console.log(`running timer screen beside a ticking clock in plain DOM, ${TRACE_SECONDS} s each, headless Chromium`);
  console.log(`  ${''.padEnd(10)} ${'app'.padStart(8)} ${'floor'.padStart(8)} ${'ratio'.padStart(7)}`);
  for (const [name, read, unit] of rows) {
    const a = per(read(app));
    const f = per(read(floor));
    console.log(`  ${name.padEnd(10)} ${a.toFixed(2).padStart(8)} ${f.toFixed(2).padStart(8)} ${(f > 0 ? a / f : NaN).toFixed(2).padStart(7)}  ${unit}`);
  }
  console.log('  target: scripting and rendering together <= 1 ms/s; one frame per shown second');
  if (process.env.TRACE_DETAIL) {
    for (const [label, summary] of [['app', app], ['floor', floor]]) {
      console.log(`  costliest events, ${label}:`);
      for (const [name, ms] of summary.top) console.log(`    ${name.padEnd(28)} ${per(ms).toFixed(2)} ms/s`);
    }
  }
}
