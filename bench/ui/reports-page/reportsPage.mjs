// Opens the reports page of an account holding a year of sessions and measures, in the page, the time
// from the end of the last session-rows response to the page's last DOM change (the charts committed),
// and whether a long task (> 50 ms) ran after the rows arrived. Each load starts from a fresh page.

import { writeFile } from 'node:fs/promises';
import { restAs, signedUpPage, startApp } from '../../../e2e/web/harness.mjs';
import { summary } from '../mainThreadTrace.mjs';
import { BREAKDOWN_CATEGORIES, printTaskBreakdown } from './taskBreakdown.mjs';

const RUNS = Number(process.env.RUNS ?? 7);
const ROWS = Number(process.env.ROWS ?? 2000);
const QUIET_MS = 1500;
// A path keeps a CPU profile of one more load (not counted in the figures) for a closer look.
const PROFILE_FILE = process.env.PROFILE_FILE;
// BREAKDOWN=1 traces one more load (not counted) and prints each task after the rows' arrival.
const BREAKDOWN = Boolean(process.env.BREAKDOWN);
const EXTRA_LOAD = Boolean(PROFILE_FILE || BREAKDOWN);
// A path keeps a screenshot of the whole page of the first counted load once it has settled (to compare
// two builds), taken in a window as tall as the page: chart boxes off the screen are not painted.
const SCREENSHOT = process.env.SCREENSHOT;

/** Installed before the page's own scripts: records the rows' arrival, long tasks and DOM changes. */
function recorder() {
  const record = { arrival: 0, asked: 0, longTasks: [], lastChange: 0 };
  window.__reportsBench = record;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (!entry.name.includes('/rest/v1/focus_sessions')) continue;
      record.arrival = Math.max(record.arrival, entry.responseEnd);
      record.asked = record.asked ? Math.min(record.asked, entry.startTime) : entry.startTime;
    }
  }).observe({ type: 'resource', buffered: true });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) record.longTasks.push([entry.startTime, entry.startTime + entry.duration]);
  }).observe({ type: 'longtask', buffered: true });
  const watch = () =>
    new MutationObserver(() => {
      record.lastChange = performance.now();
    }).observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
  if (document.documentElement) watch();
  else document.addEventListener('DOMContentLoaded', watch);
}

async function seed(app, email) {
  const [{ id: userId }] = await restAs(app, email, 'profiles?select=id');
  const categories = await restAs(app, email, 'categories?select=id');
  const now = Date.now();
  const types = ['pomodoro', 'pomodoro', 'timer', 'cycle', 'manual'];
  const rows = Array.from({ length: ROWS }, (_, index) => {
    // Spread over the last 365 days, at hours between 06:00 and 23:00, 15 to 90 minutes long.
    const day = Math.floor((index * 365) / ROWS);
    const start = new Date(now - day * 86_400_000);
    start.setHours(6 + ((index * 7) % 18), (index * 13) % 60, 0, 0);
    const minutes = 15 + ((index * 11) % 76);
    return {
      user_id: userId,
      category_id: categories[index % categories.length].id,
      session_type: types[index % types.length],
      is_manual: types[index % types.length] === 'manual',
      duration_minutes: minutes,
      started_at: start.toISOString(),
      ended_at: new Date(start.getTime() + minutes * 60_000).toISOString(),
    };
  });
  for (let from = 0; from < rows.length; from += 500) {
    await restAs(app, email, 'focus_sessions', { body: rows.slice(from, from + 500) });
  }
}

/** From `from` to the last change or the end of the last long task, and the longest task after `from`. */
function settling(record, from) {
  const pending = record.longTasks.filter(([, end]) => end > from);
  const lastChange = Math.max(from, record.lastChange, ...pending.map(([, end]) => end)) - from;
  const longest = pending.length === 0 ? 0 : Math.max(...pending.map(([start, end]) => end - Math.max(start, from)));
  return [lastChange, longest];
}

/** Waits until nothing in the page has changed for QUIET_MS, counted from the last change or `since`. */
async function waitQuiet(page, since = 0) {
  for (;;) {
    const quietFor = await page.evaluate((from) => performance.now() - Math.max(from, window.__reportsBench.lastChange), since);
    if (quietFor > QUIET_MS) return;
    await page.waitForTimeout(200);
  }
}

const app = await startApp();
try {
  const { page: first, email } = await signedUpPage(app);
  await seed(app, email);
  const context = first.context();

  const settled = [];
  const longAfter = [];
  const scrollSettled = [];
  const scrollLong = [];
  const asked = [];
  const scrollSteps = [];
  const loads = RUNS + 1 + (EXTRA_LOAD ? 1 : 0);
  for (let run = 0; run < loads; run += 1) {
    const page = await context.newPage();
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.addInitScript(recorder);
    const profiled = EXTRA_LOAD && run === loads - 1;
    // The breakdown alone traces without the profiler, whose sampling would lengthen every task.
    const cdp = profiled && PROFILE_FILE ? await context.newCDPSession(page) : null;
    if (cdp) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await cdp.send('Profiler.start');
    }
    if (profiled && BREAKDOWN) await context.browser().startTracing(page, { categories: BREAKDOWN_CATEGORIES });
    await page.goto('/reports');
    // Waits for the rows with a plain poll: a text locator would search the whole page on its main
    // thread, in the middle of what is measured.
    await page.waitForFunction(() => window.__reportsBench.arrival > 0, null, { polling: 100, timeout: 60_000 });
    await waitQuiet(page);
    const record = await page.evaluate(() => window.__reportsBench);
    // Charts far below the window wait until the reader comes near them: the page must have drawn every
    // chart near the window. The reader then scrolls down a window's height at a time, each step
    // measured from the scroll to the last change (the charts it brought near drawn).
    const waitingInWindow = await page.evaluate(() =>
      [...document.querySelectorAll('[data-chart-waiting]')].filter((element) => element.getBoundingClientRect().top < innerHeight).length,
    );
    if (waitingInWindow > 0) throw new Error(`${waitingInWindow} chart(s) in the window still waiting once the page settled`);
    const steps = [];
    for (;;) {
      const scrolled = await page.evaluate(() => {
        if (scrollY + innerHeight >= document.documentElement.scrollHeight - 1) return null;
        window.__reportsBench.scrolled = performance.now();
        scrollBy(0, innerHeight);
        return window.__reportsBench.scrolled;
      });
      if (scrolled === null) break;
      await waitQuiet(page, scrolled);
      steps.push(settling(await page.evaluate(() => window.__reportsBench), scrolled));
    }
    // Then the window is made as tall as the page: no chart may still be waiting.
    const height = await page.evaluate(() => document.documentElement.scrollHeight);
    await page.setViewportSize({ width: 1280, height });
    await waitQuiet(page, await page.evaluate(() => performance.now()));
    const stillWaiting = await page.evaluate(() => document.querySelectorAll('[data-chart-waiting]').length);
    if (stillWaiting > 0) throw new Error(`${stillWaiting} chart(s) still waiting in a window as tall as the page`);
    if (SCREENSHOT && run === 1) await page.screenshot({ path: SCREENSHOT, animations: 'disabled' });
    if (profiled) {
      const profile = cdp ? (await cdp.send('Profiler.stop')).profile : null;
      if (profile) {
        await writeFile(PROFILE_FILE, JSON.stringify(profile));
        console.log(`  profile of one more load: ${PROFILE_FILE} (rows arrived at ${record.arrival.toFixed(0)} ms)`);
      }
      if (BREAKDOWN) {
        const raw = (await context.browser().stopTracing()).toString('utf8');
        if (process.env.TRACE_FILE) await writeFile(process.env.TRACE_FILE, raw);
        printTaskBreakdown(JSON.parse(raw), profile, settling(record, record.arrival)[0]);
      }
    }
    await page.close();
    if (run === 0 || profiled) continue; // the first load fills the browser's caches
    const [settledIn, longest] = settling(record, record.arrival);
    settled.push(settledIn);
    asked.push(record.asked);
    longAfter.push(longest);
    // The slowest step of the scroll and the longest task of any step.
    scrollSettled.push(Math.max(...steps.map(([settledIn]) => settledIn)));
    scrollLong.push(Math.max(...steps.map(([, longest]) => longest)));
    scrollSteps.push(steps.length);
  }
  console.log(`[reports-page] ${ROWS} sessions over a year, the page opened on its default period`);
  // What comes before the rows (the page's code fetched, compiled and first drawn) delays everything.
  console.log(`  page opened → rows asked     ${summary(asked)}`);
  console.log(`  rows arrived → last change   ${summary(settled)} (target 300 ms)`);
  console.log(`  longest task after arrival   ${summary(longAfter)} (a long task is over 50 ms; each load: ${longAfter.map((ms) => ms.toFixed(0)).join(' ')})`);
  console.log(`  scrolled down a window at a time (${Math.max(...scrollSteps)} steps), each step: scroll → last change, slowest step   ${summary(scrollSettled)}`);
  console.log(`  longest task while scrolling                                          ${summary(scrollLong)}`);
} finally {
  await app.stop();
}
