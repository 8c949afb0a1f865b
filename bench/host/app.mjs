// The shipped host with the real UI, as a new user runs it: a private veltumo-server and a confirmed
// user, the password sign-in, the Timer entry and Start focus (the desktop end-to-end steps), then the
// CPU time and memory of every process of the app, side by side in the same run with two bare WebKitGTK
// windows: one showing a blank page (the floor of memory and of an idle window) and one showing a ring
// and clock that change once a second in plain DOM (`page/ticking-clock.html`: the floor of a running
// timer's CPU in this engine).
//
// Run by `bench/host/run app` inside a private D-Bus session and Xvfb display. Arguments: the bare
// window program, a blank page and the ticking page. VELTUMO_HOST_BIN / VELTUMO_SERVER_BIN pick the
// binaries (the run script sets them). Prints figures; exits 0 unless a step of the drive fails.

import { execFile, spawn } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { clickAt, sleep, startHost, startServer, waitFor } from '../../e2e/desktop/harness.mjs';
import { changedPixels, defaultPalette } from '../../e2e/desktop/screen.mjs';
import { centre, windowSteps } from '../../e2e/desktop/windowSteps.mjs';

const execFileP = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));
const [barePath, blankPage, tickingPage] = process.argv.slice(2);

const SECONDS = Number(process.env.BENCH_CPU_SECONDS ?? 60);
/** After Start focus the chrome fades once 15 s pass without input; the warm-up outlasts that. */
const WARM_UP_S = Number(process.env.BENCH_CPU_WARMUP ?? 20);
const SOAK_MINUTES = Number(process.env.BENCH_SOAK_MINUTES ?? 0);
const SOAK_EVERY_MINUTES = Number(process.env.BENCH_SOAK_EVERY ?? 5);
/** BENCH_SMAPS=DIR keeps each process's `smaps` at the timer-screen measurement (where the memory goes). */
const SMAPS_DIR = process.env.BENCH_SMAPS ?? '';
const TICKS_PER_SECOND = 100; // USER_HZ on Linux
const WEBKIT_ENV = { WEBKIT_DISABLE_DMABUF_RENDERER: '1' };
/** BENCH_APP_ENV="NAME=value ..." adds variables to the app's environment only (to try engine settings). */
const APP_ENV = Object.fromEntries(
  (process.env.BENCH_APP_ENV ?? '')
    .split(/\s+/)
    .filter(Boolean)
    .map((pair) => [pair.slice(0, pair.indexOf('=')), pair.slice(pair.indexOf('=') + 1)]),
);

// ----- processes ---------------------------------------------------------------------------------

function statFields(pid) {
  const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return text.slice(text.lastIndexOf(')') + 2).split(' ');
}

/** `pid` and every process below it, with its short name. */
function processTree(pid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      parents.set(Number(name), Number(statFields(name)[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i += 1) {
    for (const [child, parent] of parents) if (parent === tree[i]) tree.push(child);
  }
  return tree.map((p) => {
    try {
      return { pid: p, name: readFileSync(`/proc/${p}/comm`, 'utf8').trim() };
    } catch {
      return { pid: p, name: '?' };
    }
  });
}

/** user + system CPU ticks of one process (all its threads), or null once it is gone. */
function cpuTicks(pid) {
  try {
    const fields = statFields(pid);
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return null;
  }
}

function pssKib(pid) {
  return rollupKib(pid, /^Pss:\s+(\d+) kB/gm);
}

/**
 * Memory the process wrote and alone holds (its private dirty pages: heaps, caches, code it compiled).
 * Unlike its PSS, and unlike its private clean pages (library pages no other program maps at that
 * moment), it does not move when other programs on the machine map the same libraries, so a soak run
 * reads its growth from it.
 */
function privateKib(pid) {
  return rollupKib(pid, /^Private_Dirty:\s+(\d+) kB/gm);
}

function rollupKib(pid, pattern) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return [...text.matchAll(pattern)].reduce((sum, match) => sum + Number(match[1]), 0);
  } catch {
    return 0;
  }
}

/** Private dirty memory in MiB of a program and its children. */
function privateOf(pid) {
  return processTree(pid).reduce((sum, p) => sum + privateKib(p.pid) / 1024, 0);
}

/** What a process of the tree is: the program itself, a web process or the network process. */
function kindOf(name, index) {
  if (index === 0) return 'main';
  if (/^WebKitWebProces/.test(name)) return 'web';
  if (/^WebKitNetworkPr/.test(name)) return 'network';
  return 'other';
}

/** CPU, % of one core, per kind of process of each program over the same `seconds`. */
async function measureCpu(programs, seconds) {
  const trees = Object.fromEntries(Object.entries(programs).map(([label, pid]) => [label, processTree(pid)]));
  const start = performance.now();
  const before = Object.fromEntries(
    Object.entries(trees).map(([label, tree]) => [label, tree.map((p) => cpuTicks(p.pid))]),
  );
  await sleep(seconds * 1000);
  const elapsed = (performance.now() - start) / 1000;
  const result = {};
  for (const [label, tree] of Object.entries(trees)) {
    const sums = { main: 0, web: 0, network: 0, other: 0, webEach: [] };
    tree.forEach((p, index) => {
      const after = cpuTicks(p.pid);
      if (after === null || before[label][index] === null) return;
      const percent = (100 * (after - before[label][index])) / TICKS_PER_SECOND / elapsed;
      const kind = kindOf(p.name, index);
      sums[kind] += percent;
      if (kind === 'web') sums.webEach.push(percent);
    });
    sums.all = sums.main + sums.web + sums.network + sums.other;
    result[label] = sums;
  }
  return result;
}

function keepSmaps(programs) {
  mkdirSync(SMAPS_DIR, { recursive: true });
  for (const [program, pid] of Object.entries(programs)) {
    processTree(pid).forEach((p, index) => {
      try {
        writeFileSync(join(SMAPS_DIR, `${program}-${kindOf(p.name, index)}-${p.pid}.smaps`), readFileSync(`/proc/${p.pid}/smaps`));
      } catch {
        // gone meanwhile
      }
    });
  }
}

/** PSS in MiB of a program's processes: all together, and by kind ("main 45.1, web 98.0, ..."). */
function pssOf(pid) {
  const byKind = {};
  let all = 0;
  processTree(pid).forEach((p, index) => {
    const kib = pssKib(p.pid);
    const kind = kindOf(p.name, index);
    byKind[kind] = (byKind[kind] ?? 0) + kib / 1024;
    all += kib / 1024;
  });
  const detail = Object.entries(byKind)
    .map(([kind, mib]) => `${kind} ${mib.toFixed(1)}`)
    .join(', ');
  return { all, detail };
}

/**
 * With BENCH_PERF=FILE, samples every process of the app with `perf record` (call graphs) over the
 * timer screen's measurement: `perf report -i FILE --sort comm,dso,sym` shows where the time goes.
 */
async function profileApp(pid, seconds) {
  const file = process.env.BENCH_PERF;
  if (!file) return;
  const pids = processTree(pid).map((p) => p.pid).join(',');
  await execFileP('perf', ['record', '-q', '-g', '-F', '499', '-p', pids, '-o', file, '--', 'sleep', String(seconds)]).catch(
    (error) => console.error(`perf record failed: ${error.message}`),
  );
}

// ----- windows ------------------------------------------------------------------------------------

async function windowsNamed(pattern) {
  const { stdout } = await execFileP('xdotool', ['search', '--onlyvisible', '--name', pattern]).catch(() => ({
    stdout: '',
  }));
  return stdout.split('\n').filter(Boolean);
}

/** Closes a window as a window manager would (the host's own close handler runs). */
async function closeWindow(id) {
  await execFileP('python3', [join(here, 'close_window.py'), id]);
}

// ----- the run -----------------------------------------------------------------------------------

function startBare(page) {
  const child = spawn(barePath, [page], {
    env: { ...process.env, ...WEBKIT_ENV, NO_AT_BRIDGE: '1' }, // as the host runs in the harness
    detached: true,
    stdio: 'ignore',
  });
  const stop = () => {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // gone already
    }
  };
  process.on('exit', stop);
  return { pid: child.pid, stop };
}

const f2 = (value) => value.toFixed(2).padStart(9);
const f1 = (value) => value.toFixed(1).padStart(9);

function printCpu(title, cpu, target) {
  const { bare, ticking, app } = cpu;
  const row = (label, kind) => `  ${label.padEnd(40)}${f2(bare[kind])}${f2(ticking[kind])}${f2(app[kind])}`;
  console.log(`${title}`);
  console.log(row('host process', 'main'));
  console.log(row(`web processes (${app.webEach.map((v) => v.toFixed(2)).join(' + ')})`, 'web'));
  console.log(row('network process', 'network'));
  if (app.other > 0 || bare.other > 0 || ticking.other > 0) console.log(row('other', 'other'));
  console.log(`${row('all', 'all')}${target.padStart(9)}${(app.all / ticking.all).toFixed(2).padStart(9)}`);
}

async function main() {
  const bare = startBare(blankPage);
  const ticking = startBare(tickingPage);
  const server = await startServer();
  const host = await startHost(server, { extraEnv: { ...WEBKIT_ENV, ...APP_ENV } });
  try {
    const user = await server.createConfirmedUser('bench');
    const steps = windowSteps({ host, palette: await defaultPalette() });
    const programs = { bare: bare.pid, ticking: ticking.pid, app: host.pid };

    await host.mainWindow();
    await sleep(10_000); // the sign-in screen settles
    const signInPss = { bare: pssOf(bare.pid), ticking: pssOf(ticking.pid), app: pssOf(host.pid) };
    await steps.signIn(user);
    await steps.openTimer();
    await steps.startFocus();
    const main = steps.window;

    // Closed to the tray, with the mini timer that a focus session brings up by itself.
    const [mini] = await waitFor('the mini timer window', async () => {
      const found = await windowsNamed('^Veltumo Mini Timer$');
      return found.length ? found : null;
    });
    await closeWindow(main.id);
    await waitFor('the main window to hide', async () => !(await windowsNamed('^Veltumo$')).includes(main.id));
    await sleep(WARM_UP_S * 1000);
    const hiddenCpu = await measureCpu(programs, SECONDS);

    // Back on the timer screen (a second launch shows the main window), the mini timer hidden.
    await host.launchAgain([]);
    await host.mainWindow();
    await closeWindow(mini);
    await waitFor('the mini timer to hide', async () => (await windowsNamed('^Veltumo Mini Timer$')).length === 0);
    await sleep(WARM_UP_S * 1000);
    const profile = profileApp(host.pid, SECONDS);
    const timerCpu = await measureCpu(programs, SECONDS);
    await profile;
    const timerPss = { bare: pssOf(bare.pid), ticking: pssOf(ticking.pid), app: pssOf(host.pid) };
    if (SMAPS_DIR) keepSmaps({ bare: bare.pid, ticking: ticking.pid, app: host.pid });

    console.log(`the real app (signed in, Pomodoro running) against a bare WebKitGTK window, side by side`);
    console.log(`CPU over ${SECONDS} s after ${WARM_UP_S} s, % of one core${''.padEnd(6)}     bare  ticking      app   target app/ticking`);
    printCpu('timer screen, chrome faded, no mini timer', timerCpu, '0.50');
    printCpu('main window closed to the tray, mini timer shown', hiddenCpu, '0.30');
    // The ticking window is the memory floor of a page that runs a script at all (three programs share
    // the libraries' pages, so each figure is lower than with two).
    console.log(`PSS of all processes (MiB)${''.padEnd(16)}     bare  ticking      app    ratio   target`);
    const ratio = (pss) => (pss.app.all / pss.bare.all).toFixed(2).padStart(9);
    const pssRow = (title, pss, target = '') => {
      console.log(`  ${title.padEnd(40)}${f1(pss.bare.all)}${f1(pss.ticking.all)}${f1(pss.app.all)}${ratio(pss)}${target.padStart(9)}`);
      console.log(`    bare: ${pss.bare.detail}; ticking: ${pss.ticking.detail}; app: ${pss.app.detail}`);
    };
    pssRow('sign-in screen', signInPss);
    pssRow('timer screen, Pomodoro running', timerPss, '1.15');
    // What each program alone holds does not move with what the others map: A/B runs compare this.
    const own = { bare: privateOf(bare.pid), ticking: privateOf(ticking.pid), app: privateOf(host.pid) };
    console.log(`  ${'private dirty, timer screen'.padEnd(40)}${f1(own.bare)}${f1(own.ticking)}${f1(own.app)}${(own.app / own.bare).toFixed(2).padStart(9)}`);

    if (SOAK_MINUTES > 0) await soak(host, bare, steps);
  } finally {
    await host.stop();
    await server.stop();
    bare.stop();
    ticking.stop();
  }
}

/**
 * Memory over hours: the app stays on the running timer screen; whenever a phase ends, the main
 * button starts the next one. Prints the PSS every BENCH_SOAK_EVERY minutes and the growth over the
 * first sample.
 */
async function soak(host, bare, steps) {
  const first = privateOf(host.pid);
  console.log(`soak: ${SOAK_MINUTES} min, every ${SOAK_EVERY_MINUTES} min (MiB; PSS moves with other programs that map the same libraries, private dirty memory does not)`);
  for (let minute = SOAK_EVERY_MINUTES; minute <= SOAK_MINUTES; minute += SOAK_EVERY_MINUTES) {
    await sleep(SOAK_EVERY_MINUTES * 60_000);
    const now = privateOf(host.pid);
    const growth = (100 * (now - first)) / first;
    const pss = `PSS app ${pssOf(host.pid).all.toFixed(1)} bare ${pssOf(bare.pid).all.toFixed(1)}`;
    console.log(`  ${String(minute).padStart(5)} min  private dirty app ${now.toFixed(1)} (first ${first.toFixed(1)}, growth ${growth.toFixed(1)} %)  ${pss}`);
    await keepRunning(steps);
  }
}

/** Starts the next phase when the clock stands (a phase ended and the next one waits for its start). */
async function keepRunning(steps) {
  // Looking wakes the controls that a running timer fades: wait until the main button is drawn.
  const { m } = await steps.waitForView('the session view', (seen) => seen.button != null);
  const before = await steps.windowImage();
  await sleep(2_500);
  if (changedPixels(before, await steps.windowImage(), steps.aboveButton(m)) > 0) return;
  await clickAt(steps.window, centre(m.button));
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
