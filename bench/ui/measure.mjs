// Sizes of the built web edition's JavaScript chunks (raw and gzip), the initial JavaScript that
// index.html loads by itself, and what a browser actually fetches before the sign-in route has
// rendered. The page is served from ui/dist by a small static server with a stand-in config (the
// sign-in form renders without reaching the backend); Chromium is Debian's own.

import { createServer } from 'node:http';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const dist = resolve(process.env.VELTUMO_UI_DIST ?? join(root, 'ui', 'dist'));
const TARGET_GZIP = 200 * 1024;

if (!existsSync(join(dist, 'index.html'))) {
  console.error(`bench-ui: ${dist}/index.html missing (run npm run build in ui/)`);
  process.exit(1);
}

const sizes = new Map(); // asset path ("/assets/x.js") -> { raw, gzip }
function sizeOf(path) {
  if (!sizes.has(path)) {
    const bytes = readFileSync(join(dist, path));
    sizes.set(path, { raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
  }
  return sizes.get(path);
}

const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const pad = (s, n) => String(s).padStart(n);

// Every chunk, largest first.
const chunks = readdirSync(join(dist, 'assets'))
  .filter((f) => f.endsWith('.js') || f.endsWith('.css'))
  .map((f) => ({ path: `/assets/${f}`, ...sizeOf(`/assets/${f}`) }))
  .sort((a, b) => b.raw - a.raw);
console.log(`${'chunk'.padEnd(44)} ${pad('raw', 11)} ${pad('gzip', 11)}`);
for (const c of chunks) console.log(`${c.path.padEnd(44)} ${pad(kb(c.raw), 11)} ${pad(kb(c.gzip), 11)}`);

// The static graph from index.html: its module script, modulepreloads, and their static imports.
const html = readFileSync(join(dist, 'index.html'), 'utf8');
const pending = [
  ...html.matchAll(/<script[^>]*type="module"[^>]*src="([^"]+)"/g),
  ...html.matchAll(/<link[^>]*rel="modulepreload"[^>]*href="([^"]+)"/g),
].map((m) => m[1]);
const initial = new Set();
while (pending.length > 0) {
  const path = pending.pop();
  if (initial.has(path)) continue;
  initial.add(path);
  const code = readFileSync(join(dist, path), 'utf8');
  // Static imports only (`from"./x.js"`, `import"./x.js"`); import(`./x.js`) loads later.
  for (const m of code.matchAll(/(?:from|import)\s*["']\.\/([^"']+\.js)["']/g)) {
    pending.push(`/assets/${m[1]}`);
  }
}

function total(paths) {
  let raw = 0;
  let gzip = 0;
  for (const p of paths) {
    raw += sizeOf(p).raw;
    gzip += sizeOf(p).gzip;
  }
  return { raw, gzip };
}

function report(label, paths) {
  const t = total(paths);
  const verdict = t.gzip <= TARGET_GZIP ? 'within' : 'OVER';
  console.log(`\n${label}: ${kb(t.raw)} raw, ${kb(t.gzip)} gzip (${verdict} the ${kb(TARGET_GZIP)} gzip target)`);
  for (const p of [...paths].sort()) console.log(`  ${p}  ${kb(sizeOf(p).gzip)} gzip`);
  return t;
}

const entry = report('initial JavaScript (index.html)', initial);

// What a browser fetches before the sign-in form is on screen.
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };
const server = createServer((req, res) => {
  const url = new URL(req.url, 'http://x');
  if (url.pathname === '/config.json') {
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end(JSON.stringify({ backendUrl: 'http://127.0.0.1:9', anonKey: 'bench-placeholder' }));
    return;
  }
  let file = join(dist, url.pathname);
  if (!file.startsWith(dist) || !existsSync(file) || url.pathname === '/') file = join(dist, 'index.html');
  if (!extname(file)) file = join(dist, 'index.html');
  res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = `http://127.0.0.1:${server.address().port}`;

const playwright = join(root, 'e2e', 'node_modules', 'playwright-core', 'index.mjs');
let firstRoute = null;
if (existsSync(playwright)) {
  const { chromium } = await import(pathToFileURL(playwright).href);
  const browser = await chromium.launch({
    executablePath: process.env.VELTUMO_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage({ locale: 'en-US' });
    const loaded = new Set();
    page.on('request', (r) => {
      const path = new URL(r.url()).pathname;
      if (r.url().startsWith(origin) && path.endsWith('.js')) loaded.add(path);
    });
    await page.goto(`${origin}/login`);
    await page.locator('form button[type="submit"]').waitFor({ timeout: 30_000 });
    firstRoute = report('JavaScript loaded before the sign-in route renders (/login)', loaded);
  } finally {
    await browser.close();
  }
} else {
  console.log('\n(e2e/node_modules missing: run npm ci in e2e/ to measure the first route in Chromium)');
}
server.close();

console.log(
  `\nbench-ui: initial ${kb(entry.gzip)} gzip` +
    (firstRoute ? `, first route ${kb(firstRoute.gzip)} gzip` : '') +
    ` (target ${kb(TARGET_GZIP)})`,
);
