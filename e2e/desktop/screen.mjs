// Reads what the X display shows and tells the app's screens apart by their colours.
//
// The colours come from the default theme's style sheet (ui/assets/theme-palette.css), so a change
// of palette moves the checks with it. Every check works on whole regions (a wide solid button, the
// card, the sidebar column), never on single pixels, so font rendering and anti-aliasing do not
// matter.

import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));
const PALETTE_CSS = resolve(here, '..', '..', 'ui', 'assets', 'theme-palette.css');

/** Decodes a binary PPM (P6, 8 bits) as written by ImageMagick. */
export function parsePpm(buffer) {
  let pos = 0;
  const fields = [];
  while (fields.length < 4) {
    while (pos < buffer.length && /\s/.test(String.fromCharCode(buffer[pos]))) pos += 1;
    if (buffer[pos] === 0x23) {
      while (pos < buffer.length && buffer[pos] !== 0x0a) pos += 1; // a comment line
      continue;
    }
    const start = pos;
    while (pos < buffer.length && !/\s/.test(String.fromCharCode(buffer[pos]))) pos += 1;
    fields.push(buffer.subarray(start, pos).toString('ascii'));
  }
  pos += 1; // the single blank after the maximum value
  const [magic, w, h, max] = fields;
  const width = Number(w);
  const height = Number(h);
  if (magic !== 'P6' || Number(max) !== 255 || !(width > 0) || !(height > 0)) {
    throw new Error(`not an 8-bit P6 image (${fields.join(' ')})`);
  }
  const data = buffer.subarray(pos, pos + width * height * 3);
  if (data.length !== width * height * 3) throw new Error('truncated image');
  return { width, height, data };
}

/** A part of an image, clipped to its bounds. */
export function crop(image, { x, y, width, height }) {
  const x0 = Math.max(0, x);
  const y0 = Math.max(0, y);
  const x1 = Math.min(image.width, x + width);
  const y1 = Math.min(image.height, y + height);
  const w = Math.max(0, x1 - x0);
  const h = Math.max(0, y1 - y0);
  const data = Buffer.alloc(w * h * 3);
  for (let row = 0; row < h; row += 1) {
    const from = ((y0 + row) * image.width + x0) * 3;
    image.data.copy(data, row * w * 3, from, from + w * 3);
  }
  return { width: w, height: h, data };
}

/** The whole X display ($DISPLAY) as an image. */
export async function captureScreen() {
  const { stdout } = await run('import', ['-window', 'root', '-depth', '8', 'ppm:-'], {
    encoding: 'buffer',
    maxBuffer: 64 * 1024 * 1024,
  });
  return parsePpm(stdout);
}

function rgbTriple(text) {
  const hex = /^#([0-9a-f]{6})$/i.exec(text.trim());
  if (hex) {
    const n = parseInt(hex[1], 16);
    return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
  }
  const parts = text.trim().split(/\s+/).map(Number);
  if (parts.length === 3 && parts.every((p) => Number.isInteger(p) && p >= 0 && p <= 255)) return parts;
  throw new Error(`unreadable colour "${text}"`);
}

/**
 * The default theme's colours that the checks look for: the page background, the card (also the
 * sidebar) and the primary button.
 */
export async function defaultPalette(cssPath = PALETTE_CSS) {
  const css = await readFile(cssPath, 'utf8');
  const root = /:root\s*\{([^}]*)\}/.exec(css);
  if (!root) throw new Error(`no :root block in ${cssPath}`);
  const value = (name) => {
    const found = new RegExp(`--${name}\\s*:\\s*([^;]+);`).exec(root[1]);
    if (!found) throw new Error(`--${name} is not set in ${cssPath}`);
    return rgbTriple(found[1]);
  };
  return { page: value('color-cream'), card: value('color-cream-card'), primary: value('action-primary-bg') };
}

const TOLERANCE = 6;

function matches(data, offset, [r, g, b]) {
  return (
    Math.abs(data[offset] - r) <= TOLERANCE &&
    Math.abs(data[offset + 1] - g) <= TOLERANCE &&
    Math.abs(data[offset + 2] - b) <= TOLERANCE
  );
}

function share(image, colour) {
  let count = 0;
  for (let i = 0; i < image.data.length; i += 3) if (matches(image.data, i, colour)) count += 1;
  return count / (image.width * image.height);
}

/** Rows that hold an unbroken run of the colour at least `minRun` pixels long. */
function rowsWithRun(image, colour, minRun) {
  let rows = 0;
  for (let y = 0; y < image.height; y += 1) {
    let run = 0;
    let best = 0;
    for (let x = 0; x < image.width; x += 1) {
      run = matches(image.data, (y * image.width + x) * 3, colour) ? run + 1 : 0;
      if (run > best) best = run;
    }
    if (best >= minRun) rows += 1;
  }
  return rows;
}

/** Share of rows whose pixels in the column band [x0, x1) are all of the colour. */
function columnShare(image, colour, x0, x1) {
  let rows = 0;
  for (let y = 0; y < image.height; y += 1) {
    let all = true;
    for (let x = x0; x < x1 && all; x += 1) all = matches(image.data, (y * image.width + x) * 3, colour);
    if (all) rows += 1;
  }
  return rows / image.height;
}

/**
 * Measures an image of the main window. The sign-in screen is a large card on the page background
 * with a full-width primary button (a solid band, about 48 px high, wider than any other primary
 * control of the app); the signed-in layout has a full-height sidebar along the left edge.
 */
export function measure(image, palette) {
  const sidebarBand = [4, Math.min(16, image.width)];
  return {
    pageShare: share(image, palette.page),
    cardShare: share(image, palette.card),
    primaryBandRows: rowsWithRun(image, palette.primary, Math.max(200, Math.round(image.width * 0.18))),
    sidebarShare: columnShare(image, palette.card, ...sidebarBand),
  };
}

export function isSignInScreen(m) {
  return m.primaryBandRows >= 20 && m.cardShare >= 0.25 && m.pageShare >= 0.05;
}

export function isSignedInLayout(m) {
  return m.sidebarShare >= 0.95 && m.primaryBandRows < 20;
}
