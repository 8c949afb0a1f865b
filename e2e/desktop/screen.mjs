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
 * sidebar and raised buttons) and the primary button, enabled and disabled.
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
  return {
    page: value('color-cream'),
    card: value('color-cream-card'),
    primary: value('action-primary-bg'),
    primaryDisabled: value('action-primary-disabled'),
  };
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

// ---- The timer page ----------------------------------------------------------------------------

/**
 * The largest solid band of `colour` in the image: rows holding a run of at least `minRun` pixels,
 * grouped into blocks whose gaps are at most `maxGap` rows (a label across a button breaks the runs
 * of its rows). Returns the bounding box of the block with the most such rows, and that count, or
 * null.
 */
export function findBand(image, colour, { minRun, maxGap = 24 }) {
  let best = null;
  let block = null;
  for (let y = 0; y < image.height; y += 1) {
    let run = 0;
    let longest = 0;
    let end = 0;
    for (let x = 0; x < image.width; x += 1) {
      run = matches(image.data, (y * image.width + x) * 3, colour) ? run + 1 : 0;
      if (run > longest) {
        longest = run;
        end = x + 1;
      }
    }
    if (longest < minRun) continue;
    if (block && y - block.y1 <= maxGap) {
      block.x0 = Math.min(block.x0, end - longest);
      block.x1 = Math.max(block.x1, end);
      block.y1 = y + 1;
      block.rows += 1;
    } else {
      block = { x0: end - longest, x1: end, y0: y, y1: y + 1, rows: 1 };
    }
    if (!best || block.rows >= best.rows) best = block;
  }
  if (!best) return null;
  return { x: best.x0, y: best.y0, width: best.x1 - best.x0, height: best.y1 - best.y0, rows: best.rows };
}

/** Pixels of a region whose three channels are all at least `min` (white text, light icons). */
export function brightPixels(image, { x, y, width, height }, min = 200) {
  const part = crop(image, { x, y, width, height });
  let count = 0;
  for (let i = 0; i < part.data.length; i += 3) {
    if (part.data[i] >= min && part.data[i + 1] >= min && part.data[i + 2] >= min) count += 1;
  }
  return count;
}

/** The bounding box of the bright pixels of a region (in image coordinates), or null. */
export function brightBox(image, region, min = 200) {
  const part = crop(image, region);
  let box = null;
  for (let py = 0; py < part.height; py += 1) {
    for (let px = 0; px < part.width; px += 1) {
      const o = (py * part.width + px) * 3;
      if (part.data[o] < min || part.data[o + 1] < min || part.data[o + 2] < min) continue;
      const ax = Math.max(0, region.x) + px;
      const ay = Math.max(0, region.y) + py;
      if (!box) box = { x0: ax, y0: ay, x1: ax + 1, y1: ay + 1 };
      box.x0 = Math.min(box.x0, ax);
      box.x1 = Math.max(box.x1, ax + 1);
      box.y0 = Math.min(box.y0, ay);
      box.y1 = Math.max(box.y1, ay + 1);
    }
  }
  return box && { x: box.x0, y: box.y0, width: box.x1 - box.x0, height: box.y1 - box.y0 };
}

/** How many pixels of a region differ between two pictures of the same size. */
export function changedPixels(a, b, region) {
  const pa = crop(a, region);
  const pb = crop(b, region);
  let count = 0;
  for (let i = 0; i < pa.data.length; i += 3) {
    if (pa.data[i] !== pb.data[i] || pa.data[i + 1] !== pb.data[i + 1] || pa.data[i + 2] !== pb.data[i + 2]) {
      count += 1;
    }
  }
  return count;
}

/**
 * Runs of `colour` in one row that are at least `minRun` long, left to right, as {x, width}: the
 * faces of a row of buttons of that colour.
 */
export function runsInRow(image, y, colour, minRun) {
  const runs = [];
  let start = -1;
  for (let x = 0; x <= image.width; x += 1) {
    const hit = x < image.width && matches(image.data, (y * image.width + x) * 3, colour);
    if (hit && start < 0) start = x;
    if (!hit && start >= 0) {
      if (x - start >= minRun) runs.push({ x: start, width: x - start });
      start = -1;
    }
  }
  return runs;
}

/** The main primary button of the timer page is at least this wide: Start focus spans the panel. */
const WIDE_BUTTON = 300;

/**
 * Measures an image of the main window on the timer page. Its only large primary-coloured control
 * is the main button: Start focus across the configuration panel (about 400 px), or the session's
 * centred button (Pause, Continue, Start break …, 192 px at the least). `buttonInk` counts the
 * white label pixels on it, so a longer label ("Continue" against "Pause") shows as more ink.
 */
export function measureTimer(image, palette) {
  const button = findBand(image, palette.primary, { minRun: 120 });
  const ink = button ? brightPixels(image, button) : 0;
  // A narrow strip at the very edge: the focus ring of a navigation entry starts a few pixels in.
  return { sidebarShare: columnShare(image, palette.card, 2, Math.min(9, image.width)), button, buttonInk: ink };
}

/** The configuration view: the layout's sidebar and the wide, enabled Start focus button. */
export function isTimerConfiguration(m) {
  return m.sidebarShare >= 0.95 && m.button !== null && m.button.width >= WIDE_BUTTON && m.button.rows >= 20;
}

/** The session view: the sidebar and the centred main button, narrower than Start focus. */
export function isTimerSession(m) {
  return (
    m.sidebarShare >= 0.95 &&
    m.button !== null &&
    m.button.width >= 150 &&
    m.button.width < WIDE_BUTTON &&
    m.button.rows >= 20
  );
}
