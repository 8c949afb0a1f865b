// Steps shared by the tests that drive the real host window by keyboard, pointer and screenshots:
// looking at the window until a view is recognised, and the sign-in and timer steps built on that.
//
//   const steps = windowSteps({ host, palette });
//   await steps.signIn(user);            // from the sign-in screen to the signed-in layout
//   await steps.openTimer();             // the navigation's Timer entry
//   const m = await steps.startFocus();  // Start focus, until the clock runs

import { execFile } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { clickAt, pointTo, waitFor, xdotool } from './harness.mjs';
import {
  captureScreen,
  changedPixels,
  crop,
  isSignedInLayout,
  isSignInScreen,
  isTimerConfiguration,
  isTimerSession,
  measure,
  measureTimer,
} from './screen.mjs';

const execFileP = promisify(execFile);

/** The centre of a box. */
export const centre = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

export function windowSteps({ host, palette }) {
  let window = null;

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

  /** Types the e-mail and password into the sign-in screen; `granted` resolves once the server answered. */
  async function signIn(user, granted) {
    window = await host.mainWindow();
    await waitForView('the sign-in screen', isSignInScreen, { measureOf: measure, timeoutMs: 120_000 });
    // From the page background: the e-mail field, then the password field.
    await clickAt(window, { x: 12, y: 12 });
    await xdotool('key', 'Tab');
    await xdotool('type', '--delay', 40, user.email);
    await xdotool('key', 'Tab');
    await xdotool('type', '--delay', 40, user.password);
    await xdotool('key', 'Return');
    if (granted) await withScreenshot('no password grant', granted);
    await waitForView('the signed-in layout', isSignedInLayout, { measureOf: measure, timeoutMs: 90_000 });
  }

  /** The navigation's Timer entry opens the configuration view with Start focus enabled. */
  async function openTimer() {
    // The sidebar's first two stops are Dashboard and Timer.
    await clickAt(window, { x: 12, y: 12 });
    await xdotool('key', '--delay', 150, 'Tab', 'Tab', 'Return');
    // Start focus is disabled (another colour) until a category is chosen: the primary-coloured,
    // panel-wide button shows that the engine picked a starter category by itself.
    return waitForView('the timer configuration view', isTimerConfiguration, { timeoutMs: 90_000 });
  }

  /** Clicks Start focus and waits for the running session view; returns its measurements. */
  async function startFocus(onClick = () => {}) {
    const { m: config } = await waitForView('the timer configuration view', isTimerConfiguration);
    onClick();
    await clickAt(window, centre(config.button));
    await parkPointer();
    const { m } = await waitForView('the session view', isTimerSession);
    await waitForClockToMove('the clock to run', m);
    return m;
  }

  /**
   * Moves the mini timer window, which appears by itself during a session at the top-right corner
   * of the screen, off the main window, so that it never shows in the pictures taken of it. Returns
   * how many it moved.
   */
  async function moveMiniTimerAside() {
    const { stdout } = await execFileP('xdotool', ['search', '--onlyvisible', '--name', '^Veltumo Mini Timer$']).catch(
      () => ({ stdout: '' }),
    );
    const ids = stdout.split('\n').filter(Boolean);
    for (const id of ids) {
      await xdotool('windowmove', '--sync', id, window.x + window.width + 10, window.y + window.height - 120);
    }
    return ids.length;
  }

  return {
    get window() {
      return window;
    },
    withScreenshot,
    windowImage,
    parkPointer,
    waitForView,
    aboveButton,
    moveMiniTimerAside,
    waitForClockToMove,
    waitForClockToStand,
    signIn,
    openTimer,
    startFocus,
  };
}
