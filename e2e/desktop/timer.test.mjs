// The timer in the real host window, driven through WebDriver: a confirmed user signs in with a
// password, opens the timer from the navigation, starts a Pomodoro focus session with the starter
// category the engine picks, pauses it and completes it early from More options. Each step is proved
// in the window's page (the main button's label, a moving or still clock) and, where it leaves a
// trace, on the server.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { assertPrivateSession, sleep, startServer, stopLeavingNothingBehind, waitFor } from './harness.mjs';
import { startDrivenHost } from './webdriver.mjs';

const SESSION_COLUMNS = 'id,duration_minutes,session_type,started_at,ended_at,is_manual,category_id,cycle_id';

let server;
let driven;
let user;

before(async () => {
  assertPrivateSession();
  server = await startServer();
  user = await server.createConfirmedUser('timer');
  driven = await startDrivenHost(server);
});

after(async () => {
  await driven?.stop();
  await server?.stop();
});

const requestsTo = (prefix) => server.requests().filter((line) => line.startsWith(prefix));
const sessionWrites = () => requestsTo('POST /rest/v1/focus_sessions');

async function storedSessions() {
  const answer = await server.rest(`/focus_sessions?select=${SESSION_COLUMNS}`, user.accessToken);
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return answer.body;
}

// Instants of the steps, taken by the test around its clicks.
const at = {};

/** The main clock's text ("mm:ss"). */
const clock = () => driven.run(`return document.querySelector('[role="timer"]')?.textContent ?? '';`);

/** The label of the session view's main button (the one holding Pause or Continue). */
const mainButton = () =>
  driven.run(
    `return [...document.querySelectorAll('button')].map((b) => b.textContent.trim()).find((t) => t === 'Pause' || t === 'Continue') ?? null;`,
  );

describe('desktop timer', () => {
  test('a confirmed user signs in with the password in the host window', async () => {
    const grantsBefore = requestsTo('POST /auth/v1/token 200').length;
    await driven.fill('input[type=email]', user.email);
    await driven.fill('input[type=password]', user.password);
    await driven.clickText('Sign in to Veltumo');
    await waitFor('the password grant', () => requestsTo('POST /auth/v1/token 200').length > grantsBefore, {
      timeoutMs: 60_000,
    });
    await driven.waitForText('Dashboard');
    // The page is the embedded app with the host's command bridge.
    assert.match(await driven.url(), /^veltumo-app:\/\/localhost\//);
    assert.equal(await driven.run('return typeof window.__VELTUMO__?.invoke;'), 'function');
  });

  test('the Timer entry of the navigation opens the configuration view, Start focus enabled', async () => {
    await driven.clickText('Timer');
    await driven.waitUntil(
      'an enabled Start focus',
      `return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Start focus' && !b.disabled);`,
    );
  });

  test('Start focus opens the session view and the clock runs', async () => {
    at.startClicked = Date.now();
    await driven.clickText('Start focus');
    await driven.waitForText('Active session');
    at.sessionSeen = Date.now();
    const first = await clock();
    assert.match(first, /^\d\d:\d\d$/);
    await waitFor('the clock to move', async () => (await clock()) !== first, { timeoutMs: 10_000 });
    assert.equal(await mainButton(), 'Pause');
    assert.deepEqual(sessionWrites(), [], 'nothing is recorded while the session runs');
  });

  test('Pause stands the clock still, relabels the button Continue and records nothing', async () => {
    // Another tick: the clock has run for over a second, so the pause leaves a used part of the
    // phase for Complete to record.
    const before = await clock();
    await waitFor('a second tick', async () => (await clock()) !== before, { timeoutMs: 10_000 });
    await driven.clickText('Pause');
    at.pauseClicked = Date.now();
    await waitFor('the Continue label', async () => (await mainButton()) === 'Continue', { timeoutMs: 10_000 });
    const paused = await clock();
    await sleep(3_000);
    assert.equal(await clock(), paused, 'the clock stands while paused');
    assert.deepEqual(sessionWrites(), [], 'pausing records nothing');
    assert.deepEqual(await storedSessions(), []);
  });

  test('Complete in More options records the focus time before the pause as one Pomodoro session', async () => {
    await driven.click('button[aria-label="More options"]');
    at.completeClicked = Date.now();
    await driven.clickText('Complete');
    await waitFor('the session insert', () => sessionWrites().some((line) => / 20[01]$/.test(line)), {
      timeoutMs: 60_000,
    });
    at.insertSeen = Date.now();
    const rows = await storedSessions();
    assert.equal(rows.length, 1, JSON.stringify(rows));
    const [row] = rows;

    const categories = await server.rest('/categories?select=id,name', user.accessToken);
    const studying = categories.body.find((c) => c.name.trim().toLowerCase() === 'studying');
    assert.ok(studying, `a starter category named Studying: ${JSON.stringify(categories.body)}`);
    assert.equal(row.category_id, studying.id, 'the engine chose the starter category "studying"');
    assert.equal(row.session_type, 'pomodoro');
    assert.equal(row.is_manual, false);
    assert.equal(row.cycle_id, null);

    // The focus time is the running time only: from the start to the pause, never the paused
    // seconds (at least 3 s) that followed. One second of slack for whole-second rounding.
    const seconds = Number(row.duration_minutes) * 60;
    const runningSeconds = (at.pauseClicked - at.startClicked) / 1000;
    assert.ok(seconds >= 1, `at least a second of focus was recorded: ${row.duration_minutes}`);
    assert.ok(seconds <= runningSeconds + 1, `${seconds} s recorded for ${runningSeconds} s of running`);
    const started = Date.parse(row.started_at);
    const ended = Date.parse(row.ended_at);
    assert.ok(started >= at.startClicked - 1_000 && started <= at.sessionSeen, `started_at ${row.started_at}`);
    assert.ok(ended >= at.completeClicked - 1_000 && ended <= at.insertSeen + 1_000, `ended_at ${row.ended_at}`);

    // The session view moves on to the ended focus, and the break waits for the user (no auto
    // start by default).
    await driven.waitForText('Focus complete');
    const waiting = await clock();
    await sleep(2_000);
    assert.equal(await clock(), waiting, 'the break waits');
  });

  test('stopping leaves no process of the host, its driver or the server behind', async () => {
    const [stopping, stoppingServer] = [driven, server];
    driven = null;
    server = null;
    await stopLeavingNothingBehind(stopping, stoppingServer);
  });
});
