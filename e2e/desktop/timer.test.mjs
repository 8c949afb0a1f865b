// The timer in the real host window: a confirmed user signs in with a password, opens the timer
// from the navigation, starts a Pomodoro focus session with the starter category the engine picks,
// pauses it and completes it early from More options. Each step is proved on screen (the main
// button's size and label, a moving or still clock) and, where it leaves a trace, on the server.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import {
  assertPrivateSession,
  clickAt,
  pointTo,
  startHost,
  startServer,
  stopLeavingNothingBehind,
  waitFor,
  xdotool,
} from './harness.mjs';
import {
  brightBox,
  captureScreen,
  changedPixels,
  crop,
  defaultPalette,
  isSignedInLayout,
  isSignInScreen,
  isTimerConfiguration,
  isTimerSession,
  measure,
  measureTimer,
  runsInRow,
} from './screen.mjs';

const execFileP = promisify(execFile);

const SESSION_COLUMNS = 'id,duration_minutes,session_type,started_at,ended_at,is_manual,category_id,cycle_id';

let server;
let host;
let palette;
let user;
let window;

before(async () => {
  assertPrivateSession();
  palette = await defaultPalette();
  server = await startServer();
  host = await startHost(server);
  user = await server.createConfirmedUser('timer');
});

after(async () => {
  await host?.stop();
  await server?.stop();
});

/** Keeps a picture of the display for the failure message. */
async function keepScreenshot(label) {
  const file = join(tmpdir(), `veltumo-e2e-desktop-${label.replaceAll(/\W+/g, '-')}-${Date.now()}.png`);
  await execFileP('import', ['-window', 'root', file]).catch(() => {});
  return file;
}

/** Runs `step`; when it throws, the message names a screenshot taken at that moment. */
async function withScreenshot(label, step) {
  try {
    return await step();
  } catch (error) {
    const file = await keepScreenshot(label);
    error.message = `${error.message}\nscreenshot: ${file}\nhost output (end):\n${host.log().slice(-4_000)}`;
    throw error;
  }
}

const windowImage = async () => crop(await captureScreen(), window);

// The pointer rests on the blank page below the timer, away from every control (no hover colours).
// A running timer hides the navigation and its buttons after 15 s without input, so every look at
// the window first moves the pointer between two such points.
let parkedLeft = false;
async function parkPointer() {
  parkedLeft = !parkedLeft;
  await pointTo(window, { x: window.width - (parkedLeft ? 30 : 10), y: window.height - 10 });
}

/**
 * Waits until `accept` recognises the window in its measurements (`measureOf`) and picture; returns
 * both.
 */
async function waitForView(label, accept, { measureOf = measureTimer, timeoutMs = 60_000 } = {}) {
  let last = null;
  return withScreenshot(label, () =>
    waitFor(
      label,
      async () => {
        await parkPointer();
        const image = await windowImage();
        last = measureOf(image, palette);
        return accept(last, image) ? { image, m: last } : null;
      },
      { timeoutMs, intervalMs: 500 },
    ).catch((error) => {
      error.message += `\nlast measurements: ${JSON.stringify(last)}`;
      throw error;
    }),
  );
}

/** The centre of a box. */
const centre = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

/** The part of the window above the main button: the ring and its clock, the header, the sidebar. */
const aboveButton = (m) => ({ x: 0, y: 0, width: window.width, height: m.button.y });

/** Waits until the clock area changes between two pictures (the timer counts). */
async function waitForClockToMove(label, m) {
  const base = await windowImage();
  return withScreenshot(label, () =>
    waitFor(
      label,
      async () => {
        await parkPointer();
        return changedPixels(base, await windowImage(), aboveButton(m)) > 50;
      },
      { timeoutMs: 30_000, intervalMs: 500 },
    ),
  );
}

/** Waits until the clock area has not changed at all for `stillMs` (the timer stands). */
async function waitForClockToStand(label, m, stillMs) {
  let base = await windowImage();
  let since = Date.now();
  return withScreenshot(label, () =>
    waitFor(
      label,
      async () => {
        const now = await windowImage();
        if (changedPixels(base, now, aboveButton(m)) > 0) {
          base = now;
          since = Date.now();
          return false;
        }
        return Date.now() - since >= stillMs;
      },
      { timeoutMs: 60_000, intervalMs: 500 },
    ),
  );
}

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
    window = await host.mainWindow();
    await waitForView('the sign-in screen', isSignInScreen, { measureOf: measure, timeoutMs: 120_000 });
    const grantsBefore = requestsTo('POST /auth/v1/token 200').length;

    // From the page background: the e-mail field, then the password field.
    await clickAt(window, { x: 12, y: 12 });
    await xdotool('key', 'Tab');
    await xdotool('type', '--delay', 40, user.email);
    await xdotool('key', 'Tab');
    await xdotool('type', '--delay', 40, user.password);
    await xdotool('key', 'Return');

    await withScreenshot('no password grant', () =>
      waitFor('the password grant', () => requestsTo('POST /auth/v1/token 200').length > grantsBefore, {
        timeoutMs: 60_000,
      }),
    );
    await waitForView('the signed-in layout', isSignedInLayout, { measureOf: measure, timeoutMs: 90_000 });
  });

  test('the Timer entry of the navigation opens the configuration view, Start focus enabled', async () => {
    // The sidebar's first two stops are Dashboard and Timer.
    await clickAt(window, { x: 12, y: 12 });
    await xdotool('key', '--delay', 150, 'Tab', 'Tab', 'Return');
    // Start focus is disabled (another colour) until a category is chosen: the primary-coloured,
    // panel-wide button shows that the engine picked a starter category by itself.
    await waitForView('the timer configuration view', isTimerConfiguration, { timeoutMs: 90_000 });
  });

  test('Start focus opens the session view and the clock runs', async () => {
    const { m: config } = await waitForView('the timer configuration view', isTimerConfiguration);
    at.startClicked = Date.now();
    await clickAt(window, centre(config.button));
    await parkPointer();
    const { m } = await waitForView('the session view', isTimerSession);
    at.sessionSeen = Date.now();
    assert.equal(isTimerConfiguration(m), false);
    await waitForClockToMove('the clock to run', m);
    assert.deepEqual(sessionWrites(), [], 'nothing is recorded while the session runs');
  });

  test('Pause stands the clock still, relabels the button Continue and records nothing', async () => {
    await parkPointer();
    const { m: running } = await waitForView('the running session view', isTimerSession);
    await clickAt(window, centre(running.button));
    at.pauseClicked = Date.now();
    await parkPointer();
    // "Continue" carries more label than "Pause" on the same button.
    const { m } = await waitForView(
      'the paused session view',
      (seen) => isTimerSession(seen) && seen.buttonInk >= running.buttonInk * 1.2,
    );
    await waitForClockToStand('the clock to stand', m, 3_000);
    assert.deepEqual(sessionWrites(), [], 'pausing records nothing');
    assert.deepEqual(await storedSessions(), []);
  });

  test('Complete in More options records the focus time before the pause as one Pomodoro session', async () => {
    const { image: paused, m } = await waitForView('the paused session view', isTimerSession);
    // More options is the only light mark right of the ring (at most 170 px from the centre line)
    // and above the main button: the three dots at the end of the header.
    const axis = centre(m.button).x;
    const dots = brightBox(paused, { x: axis + 190, y: 0, width: window.width - axis - 190, height: m.button.y });
    assert.ok(dots && dots.width < 60 && dots.height < 40, `the More options button: ${JSON.stringify(dots)}`);
    await clickAt(window, centre(dots));
    await parkPointer();

    // The options open as a row of raised buttons (card-coloured faces) under the main button;
    // Complete comes first.
    const below = m.button.y + m.button.height + 4;
    const { face } = await withScreenshot('the options row', () =>
      waitFor(
        'the options row',
        async () => {
          const shot = await windowImage();
          for (let y = below; y < Math.min(shot.height, below + 160); y += 1) {
            // Only what lies around the page's centre line (the sidebar is card-coloured too).
            const faces = runsInRow(shot, y, palette.card, 40).filter(
              (run) => run.x >= axis - 400 && run.x + run.width <= axis + 400,
            );
            if (faces.length >= 3) return { face: { ...faces[0], y } };
          }
          return null;
        },
        { timeoutMs: 30_000, intervalMs: 500 },
      ),
    );
    at.completeClicked = Date.now();
    await clickAt(window, { x: face.x + face.width / 2, y: face.y + 8 });
    await parkPointer();

    await withScreenshot('no session insert', () =>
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
    const { m: done } = await waitForView(
      'the focus-complete view',
      (seen, image) => isTimerSession(seen) && changedPixels(paused, image, aboveButton(seen)) > 500,
    );
    await waitForClockToStand('the break to wait', done, 2_000);
  });

  test('stopping leaves no process of the host or the server behind', async () => {
    const [stopping, stoppingServer] = [host, server];
    host = null;
    server = null;
    await stopLeavingNothingBehind(stopping, stoppingServer);
  });
});
