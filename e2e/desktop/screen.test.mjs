// The screen checks on drawn pictures of the window: they must tell the sign-in screen from a blank
// web view, the entry's error screen and the signed-in layout, and read the real palette.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  brightBox,
  changedPixels,
  crop,
  defaultPalette,
  isSignedInLayout,
  isSignInScreen,
  isTimerConfiguration,
  isTimerSession,
  measure,
  measureTimer,
  parsePpm,
  runsInRow,
} from './screen.mjs';

const W = 1280;
const H = 800;
const palette = await defaultPalette();

function canvas(colour) {
  const data = Buffer.alloc(W * H * 3);
  for (let i = 0; i < data.length; i += 3) data.set(colour, i);
  return { width: W, height: H, data };
}

function fill(image, { x, y, width, height }, colour) {
  for (let row = y; row < y + height; row += 1) {
    for (let col = x; col < x + width; col += 1) image.data.set(colour, (row * image.width + col) * 3);
  }
  return image;
}

const GREY = [160, 160, 160];

/** Roughly what the sign-in screen draws: a card, the brand mark, fields, a wide button with a label. */
function signInPicture() {
  const image = canvas(palette.page);
  fill(image, { x: 170, y: 115, width: 940, height: 570 }, palette.card);
  fill(image, { x: 210, y: 155, width: 52, height: 52 }, palette.primary);
  fill(image, { x: 680, y: 260, width: 390, height: 44 }, palette.page);
  fill(image, { x: 680, y: 400, width: 390, height: 48 }, palette.primary);
  fill(image, { x: 790, y: 418, width: 170, height: 12 }, [255, 255, 255]);
  return image;
}

/** The entry's error screen: a line of text and a small primary retry button on the page. */
function errorPicture() {
  const image = canvas(palette.page);
  fill(image, { x: 480, y: 360, width: 320, height: 16 }, GREY);
  fill(image, { x: 565, y: 400, width: 150, height: 48 }, palette.primary);
  return image;
}

/** The layout: a full-height sidebar with navigation text, a page with a heading. */
function layoutPicture() {
  const image = canvas(palette.page);
  fill(image, { x: 0, y: 0, width: 256, height: H }, palette.card);
  fill(image, { x: 20, y: 20, width: 28, height: 28 }, palette.primary);
  for (let y = 100; y < 340; y += 42) fill(image, { x: 28, y, width: 90, height: 14 }, GREY);
  fill(image, { x: 296, y: 40, width: 170, height: 20 }, GREY);
  return image;
}

describe('telling the screens apart', () => {
  const cases = [
    { name: 'the sign-in screen', picture: signInPicture, signIn: true, signedIn: false },
    { name: 'a blank white web view', picture: () => canvas([255, 255, 255]), signIn: false, signedIn: false },
    { name: 'a window of the page colour only', picture: () => canvas(palette.page), signIn: false, signedIn: false },
    { name: 'the entry error screen', picture: errorPicture, signIn: false, signedIn: false },
    { name: 'the signed-in layout', picture: layoutPicture, signIn: false, signedIn: true },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const m = measure(c.picture(), palette);
      assert.equal(isSignInScreen(m), c.signIn, JSON.stringify(m));
      assert.equal(isSignedInLayout(m), c.signedIn, JSON.stringify(m));
    });
  }

  test('a sign-in screen drawn in another palette is not taken for the default one', () => {
    const other = { page: [247, 245, 241], card: [252, 250, 247], primary: [199, 40, 26] };
    const m = measure(signInPicture(), other);
    assert.equal(isSignInScreen(m), false, JSON.stringify(m));
  });
});

describe('reading pictures', () => {
  test('the default palette is read from the style sheet', () => {
    for (const colour of Object.values(palette)) {
      assert.equal(colour.length, 3);
      assert.ok(colour.every((c) => Number.isInteger(c) && c >= 0 && c <= 255));
    }
    assert.notDeepEqual(palette.primary, palette.card);
    assert.notDeepEqual(palette.card, palette.page);
  });

  test('a P6 picture with a comment is decoded, and cropping keeps the right pixels', () => {
    const header = Buffer.from('P6\n# made by a test\n3 2\n255\n', 'ascii');
    const pixels = Buffer.from([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18]);
    const image = parsePpm(Buffer.concat([header, pixels]));
    assert.deepEqual([image.width, image.height], [3, 2]);
    const part = crop(image, { x: 1, y: 1, width: 5, height: 5 });
    assert.deepEqual([part.width, part.height, [...part.data]], [2, 1, [13, 14, 15, 16, 17, 18]]);
    assert.throws(() => parsePpm(Buffer.concat([header, pixels.subarray(0, 10)])), /truncated/);
  });
});

const WHITE = [255, 255, 255];

/** The timer page: the layout's sidebar, and a main button with a white label of `labelWidth`. */
function timerPicture({ button, labelWidth = 60, colour = palette.primary, sidebar = true }) {
  const image = canvas(palette.page);
  if (sidebar) fill(image, { x: 0, y: 0, width: 256, height: H }, palette.card);
  fill(image, { x: 560, y: 80, width: 300, height: 300 }, GREY); // stands in for the ring and clock
  fill(image, button, colour);
  const label = { x: button.x + (button.width - labelWidth) / 2, y: button.y + 17, width: labelWidth, height: 12 };
  return fill(image, label, WHITE);
}

const START_FOCUS = { x: 806, y: 549, width: 412, height: 46 };
const MAIN_BUTTON = { x: 614, y: 538, width: 192, height: 46 };

describe('telling the timer views apart', () => {
  const cases = [
    { name: 'the configuration view', picture: { button: START_FOCUS }, configuration: true, session: false },
    {
      name: 'the configuration view with Start focus disabled (no category)',
      picture: { button: START_FOCUS, colour: palette.primaryDisabled },
      configuration: false,
      session: false,
    },
    { name: 'the session view', picture: { button: MAIN_BUTTON }, configuration: false, session: true },
    {
      name: 'the session view in zen mode (no sidebar)',
      picture: { button: MAIN_BUTTON, sidebar: false },
      configuration: false,
      session: false,
    },
    { name: 'the signed-in layout of another page', picture: null, configuration: false, session: false },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const m = measureTimer(c.picture ? timerPicture(c.picture) : layoutPicture(), palette);
      assert.equal(isTimerConfiguration(m), c.configuration, JSON.stringify(m));
      assert.equal(isTimerSession(m), c.session, JSON.stringify(m));
    });
  }

  test('the main button is found whole across its label, and a longer label shows more ink', () => {
    const pause = measureTimer(timerPicture({ button: MAIN_BUTTON, labelWidth: 50 }), palette);
    const resume = measureTimer(timerPicture({ button: MAIN_BUTTON, labelWidth: 90 }), palette);
    assert.deepEqual({ ...pause.button, rows: undefined }, { ...MAIN_BUTTON, rows: undefined });
    assert.equal(pause.button.rows, MAIN_BUTTON.height - 12, 'the label rows break the runs');
    assert.ok(resume.buttonInk >= pause.buttonInk * 1.2, `${resume.buttonInk} against ${pause.buttonInk}`);
  });

  test('the more-options dots, the row of raised buttons and a changed clock are located', () => {
    const image = timerPicture({ button: MAIN_BUTTON });
    const dots = { x: 1080, y: 60, width: 14, height: 4 };
    fill(image, dots, WHITE);
    assert.deepEqual(brightBox(image, { x: 900, y: 0, width: 380, height: 538 }), dots);
    assert.equal(brightBox(image, { x: 900, y: 100, width: 380, height: 438 }), null);

    for (const x of [540, 650, 760]) fill(image, { x, y: 600, width: 90, height: 30 }, palette.card);
    assert.deepEqual(
      runsInRow(image, 610, palette.card, 40),
      [{ x: 0, width: 256 }, { x: 540, width: 90 }, { x: 650, width: 90 }, { x: 760, width: 90 }],
    );

    const ticked = timerPicture({ button: MAIN_BUTTON });
    fill(ticked, { x: 700, y: 200, width: 10, height: 10 }, WHITE);
    const above = { x: 0, y: 0, width: W, height: MAIN_BUTTON.y };
    assert.equal(changedPixels(timerPicture({ button: MAIN_BUTTON }), ticked, above), 100);
    assert.equal(changedPixels(ticked, ticked, above), 0);
  });
});
