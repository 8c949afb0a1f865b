// The screen checks on drawn pictures of the window: they must tell the sign-in screen from a blank
// web view, the entry's error screen and the signed-in layout, and read the real palette.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { crop, defaultPalette, isSignedInLayout, isSignInScreen, measure, parsePpm } from './screen.mjs';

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
