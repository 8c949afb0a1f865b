// The timer in the real host window: a confirmed user signs in with a password, opens the timer
// from the navigation, starts a Pomodoro focus session with the starter category the engine picks,
// pauses it and completes it early from More options. Each step is proved on screen (the main
// button's size and label, a moving or still clock) and, where it leaves a trace, on the server.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { assertPrivateSession, clickAt, startHost, startServer, stopLeavingNothingBehind, waitFor } from './harness.mjs';
import { brightBox, changedPixels, defaultPalette, isTimerConfiguration, isTimerSession, runsInRow } from './screen.mjs';
import { centre, windowSteps } from './windowSteps.mjs';

const SESSION_COLUMNS = 'id,duration_minutes,session_type,started_at,ended_at,is_manual,category_id,cycle_id';

let server;
let host;
let palette;
let user;
let steps;
let window;

before(async () => {
  assertPrivateSession();
  palette = await defaultPalette();
  server = await startServer();
  host = await startHost(server);
  user = await server.createConfirmedUser('timer');
  steps = windowSteps({ host, palette });
});

after(async () => {
  await host?.stop();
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

describe('desktop timer', () => {
  test('a confirmed user signs in with the password in the host window', async () => {
    const grantsBefore = requestsTo('POST /auth/v1/token 200').length;
    await steps.signIn(user, () =>
      waitFor('the password grant', () => requestsTo('POST /auth/v1/token 200').length > grantsBefore, {
        timeoutMs: 60_000,
      }),
    );
    window = steps.window;
  });

  test('the Timer entry of the navigation opens the configuration view, Start focus enabled', async () => {
    await steps.openTimer();
  });

  test('Start focus opens the session view and the clock runs', async () => {
    const m = await steps.startFocus(() => (at.startClicked = Date.now()));
    at.sessionSeen = Date.now();
    // The mini timer comes up with the session ("Only during focus"); it is not what is measured here.
    await waitFor('the mini timer window', async () => (await steps.moveMiniTimerAside()) > 0);
    assert.equal(isTimerConfiguration(m), false);
    assert.deepEqual(sessionWrites(), [], 'nothing is recorded while the session runs');
  });

  test('Pause stands the clock still, relabels the button Continue and records nothing', async () => {
    await steps.parkPointer();
    const { m: running } = await steps.waitForView('the running session view', isTimerSession);
    // Two more ticks seen on screen: the clock has run for over a second, so the pause leaves a used
    // part of the phase for Complete to record.
    await steps.waitForClockToMove('a first tick', running);
    await steps.waitForClockToMove('a second tick', running);
    await clickAt(window, centre(running.button));
    at.pauseClicked = Date.now();
    await steps.parkPointer();
    // "Continue" carries more label than "Pause" on the same button.
    const { m } = await steps.waitForView(
      'the paused session view',
      (seen) => isTimerSession(seen) && seen.buttonInk >= running.buttonInk * 1.2,
    );
    await steps.waitForClockToStand('the clock to stand', m, 3_000);
    assert.deepEqual(sessionWrites(), [], 'pausing records nothing');
    assert.deepEqual(await storedSessions(), []);
  });

  test('Complete in More options records the focus time before the pause as one Pomodoro session', async () => {
    const { image: paused, m } = await steps.waitForView('the paused session view', isTimerSession);
    // More options is the only light mark right of the ring (at most 170 px from the centre line)
    // and above the main button: the three dots at the end of the header.
    const axis = centre(m.button).x;
    const dots = brightBox(paused, { x: axis + 190, y: 0, width: window.width - axis - 190, height: m.button.y });
    assert.ok(dots && dots.width < 60 && dots.height < 40, `the More options button: ${JSON.stringify(dots)}`);
    await clickAt(window, centre(dots));
    await steps.parkPointer();

    // The options open as a row of raised buttons (card-coloured faces) under the main button:
    // Complete first, then Restart, Exit and Open in PiP.
    const below = m.button.y + m.button.height + 4;
    const { face } = await steps.withScreenshot('the options row', () =>
      waitFor(
        'the options row',
        async () => {
          const shot = await steps.windowImage();
          for (let y = below; y < Math.min(shot.height, below + 160); y += 1) {
            // Only what lies around the page's centre line (the sidebar is card-coloured too).
            const faces = runsInRow(shot, y, palette.card, 40).filter(
              (run) => run.x >= axis - 400 && run.x + run.width <= axis + 400,
            );
            if (faces.length >= 4) return { face: { ...faces[0], y } };
          }
          return null;
        },
        { timeoutMs: 30_000, intervalMs: 500 },
      ),
    );
    at.completeClicked = Date.now();
    await clickAt(window, { x: face.x + face.width / 2, y: face.y + 8 });
    await steps.parkPointer();

    await steps.withScreenshot('no session insert', () =>
      waitFor('the session insert', () => sessionWrites().some((line) => / 20[01]$/.test(line)), {
        timeoutMs: 60_000,
      }),
    );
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

    // The session view moves on to the ended focus: the ring shows "Focus complete" over the
    // break's full length, and the break waits for the user (no auto start by default).
    const { m: done } = await steps.waitForView(
      'the focus-complete view',
      (seen, image) => isTimerSession(seen) && changedPixels(paused, image, steps.aboveButton(seen)) > 500,
    );
    await steps.waitForClockToStand('the break to wait', done, 2_000);
  });

  test('stopping leaves no process of the host or the server behind', async () => {
    const [stopping, stoppingServer] = [host, server];
    host = null;
    server = null;
    await stopLeavingNothingBehind(stopping, stoppingServer);
  });
});
