// Starts a real veltumo-server on a fresh data folder and hands the tests what they need to talk to it
// through the real supabase-js client. One server per test file: each start creates a database cluster.
//
//   const server = await startServer();
//   const ana = await server.newUser({ displayName: 'Ana' });
//   await ana.client.from('categories').select('*');
//   await server.stop();

import { execFile, spawn } from 'node:child_process';
import { request as httpRequest } from 'node:http';
import { randomBytes, randomUUID } from 'node:crypto';
import { existsSync } from 'node:fs';
import { chmod, mkdtemp, readdir, readFile, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createClient } from '@supabase/supabase-js';

const here = dirname(fileURLToPath(import.meta.url));
const repoRoot = resolve(here, '..', '..', '..');

const START_TIMEOUT_MS = 90_000;
const STOP_TIMEOUT_MS = 30_000;

/** The server executable: $VELTUMO_SERVER_BIN, else <build dir>/server/veltumo-server. */
export function serverBinary() {
  if (process.env.VELTUMO_SERVER_BIN) return resolve(process.env.VELTUMO_SERVER_BIN);
  const buildDir = process.env.VELTUMO_BUILD_DIR
    ? resolve(process.env.VELTUMO_BUILD_DIR)
    : join(repoRoot, 'build');
  return join(buildDir, 'server', 'veltumo-server');
}

const running = new Set();
process.on('exit', () => {
  for (const child of running) child.kill('SIGKILL');
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function readJsonIfComplete(path) {
  try {
    return JSON.parse(await readFile(path, 'utf8'));
  } catch {
    return null; // absent, or still being written
  }
}

/**
 * Starts the server with `--data-dir <tmp> --port 0` and waits for <tmp>/client-config.json.
 * Options: args (extra command-line flags), env (extra environment), dataDir (reuse a folder).
 */
export async function startServer({ args = [], env = {}, dataDir } = {}) {
  const binary = serverBinary();
  if (!existsSync(binary)) {
    throw new Error(`veltumo-server not found at ${binary} (build it, or set VELTUMO_SERVER_BIN)`);
  }
  const ownsDataDir = !dataDir;
  const dir = dataDir ?? (await mkdtemp(join(tmpdir(), 'veltumo-api-')));
  // Traversable (not readable) by others: run as root, the server keeps its database cluster in
  // DATA_DIR/postgres owned by the postgres user, which must be able to reach it. The folder then
  // goes away with the data folder.
  if (ownsDataDir) await chmod(dir, 0o711);
  const configPath = join(dir, 'client-config.json');
  // A file left by a killed earlier server on this folder names a dead address.
  await rm(configPath, { force: true });

  const child = spawn(binary, ['--data-dir', dir, '--port', '0', ...args], {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  running.add(child);
  let output = '';
  const keep = (chunk) => {
    output = (output + chunk.toString()).slice(-20_000);
  };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  const exited = new Promise((resolveExit) => {
    child.on('exit', (code, signal) => {
      running.delete(child);
      resolveExit({ code, signal });
    });
  });
  let exitStatus = null;
  exited.then((s) => {
    exitStatus = s;
  });

  const deadline = Date.now() + START_TIMEOUT_MS;
  let config = null;
  while (!config) {
    if (exitStatus) {
      throw new Error(`veltumo-server exited during start-up (${JSON.stringify(exitStatus)}):\n${output}`);
    }
    if (Date.now() > deadline) {
      child.kill('SIGKILL');
      throw new Error(`veltumo-server did not write ${configPath} in time:\n${output}`);
    }
    config = await readJsonIfComplete(configPath);
    if (!config) await sleep(50);
  }

  const url = config.backendUrl;
  const anonKey = config.anonKey;
  let stopped = false;

  const server = {
    url,
    anonKey,
    dataDir: dir,
    outboxDir: join(dir, 'outbox'),
    pid: child.pid,
    /** The server's recent console output (for failure messages). */
    log: () => output,
    /** Whether the server process still runs. */
    running: () => !exitStatus,

    /** Sends a signal (SIGKILL by default) and waits for the exit; the data folder stays. */
    async kill(signal = 'SIGKILL') {
      stopped = true;
      if (!exitStatus) {
        child.kill(signal);
        await exited;
      }
    },

    /** libpq connection settings of the server's embedded database (its socket folder). */
    async databaseUrl() {
      const conf = await readFile(join(dir, 'postgres', 'veltumo-server.conf'), 'utf8');
      const socketDir = conf.match(/unix_socket_directories = '([^']*)'/)[1];
      return `host=${socketDir} port=5432 user=postgres dbname=veltumo`;
    },

    /** The process id of the embedded database's postmaster. */
    async postmasterPid() {
      const text = await readFile(join(dir, 'postgres', 'postmaster.pid'), 'utf8');
      return Number(text.split('\n')[0]);
    },

    /** Runs one SQL statement on the embedded database as its superuser; answers psql's output. */
    async sql(statement) {
      const conninfo = await server.databaseUrl();
      return new Promise((resolveSql, rejectSql) => {
        execFile('psql', [conninfo, '-XAt', '-v', 'ON_ERROR_STOP=1', '-c', statement], (error, stdout, stderr) =>
          error ? rejectSql(new Error(`psql: ${stderr || error.message}`)) : resolveSql(stdout.trim()),
        );
      });
    },

    /** Stops the server (SIGTERM; it stops its own database) and waits for it to exit. */
    async stop() {
      if (stopped) return;
      stopped = true;
      if (!exitStatus) {
        child.kill('SIGTERM');
        let timer;
        const timeout = new Promise((r) => {
          timer = setTimeout(() => r('timeout'), STOP_TIMEOUT_MS);
        });
        const outcome = await Promise.race([exited, timeout]);
        clearTimeout(timer);
        if (outcome === 'timeout') {
          child.kill('SIGKILL');
          await exited;
        }
      }
      if (ownsDataDir) await rm(dir, { recursive: true, force: true });
    },

    /** A supabase-js client that keeps its session in memory only. */
    client(options = {}) {
      return createClient(url, anonKey, {
        ...options,
        auth: {
          persistSession: false,
          autoRefreshToken: false,
          detectSessionInUrl: false,
          ...(options.auth ?? {}),
        },
      });
    },

    /**
     * Signs up a fresh user with a unique e-mail address and signs the client in. With bootstrap
     * (the default) the account bootstrap runs first, as the application does after every sign-in.
     * Returns { client, user, session, email, password }.
     */
    async newUser({ displayName, bootstrap = true, password } = {}) {
      const email = uniqueEmail();
      const pass = password ?? `pw-${randomBytes(9).toString('base64url')}`;
      const client = server.client();
      const options = displayName === undefined ? {} : { data: { display_name: displayName } };
      const signUp = await client.auth.signUp({ email, password: pass, options });
      if (signUp.error) throw new Error(`sign-up failed: ${signUp.error.message}`);
      let session = signUp.data.session;
      if (!session) {
        const signIn = await client.auth.signInWithPassword({ email, password: pass });
        if (signIn.error) throw new Error(`sign-in failed: ${signIn.error.message}`);
        session = signIn.data.session;
      }
      if (bootstrap) {
        const { error } = await client.rpc('ensure_my_user_bootstrap');
        if (error) throw new Error(`bootstrap failed: ${error.message}`);
      }
      return { client, user: session.user, session, email, password: pass };
    },

    /** The mails written to the outbox folder, oldest first: [{ file, text }]. */
    async readOutbox() {
      let names;
      try {
        names = (await readdir(server.outboxDir)).filter((n) => n.endsWith('.eml'));
      } catch {
        return [];
      }
      const mails = await Promise.all(
        names.map(async (name) => {
          const file = join(server.outboxDir, name);
          const [text, info] = await Promise.all([readFile(file, 'utf8'), stat(file)]);
          return { file, text, mtimeMs: info.mtimeMs };
        }),
      );
      return mails.sort((a, b) => a.mtimeMs - b.mtimeMs || a.file.localeCompare(b.file));
    },

    /** Waits for an outbox mail whose text matches (a RegExp or a predicate). */
    async waitForMail(match, timeoutMs = 10_000) {
      const test = typeof match === 'function' ? match : (text) => match.test(text);
      const until = Date.now() + timeoutMs;
      for (;;) {
        const found = (await server.readOutbox()).filter((m) => test(m.text));
        if (found.length > 0) return found[found.length - 1];
        if (Date.now() > until) throw new Error('no matching mail in the outbox');
        await sleep(100);
      }
    },

    /**
     * A raw HTTP request to the server, for what supabase-js would never send (malformed bodies).
     * Sends the anonymous key, and the bearer token when given. Returns { status, headers, text, json }.
     */
    async request(path, { method = 'GET', token, headers = {}, body } = {}) {
      const response = await fetch(url + path, {
        method,
        headers: {
          apikey: anonKey,
          Authorization: `Bearer ${token ?? anonKey}`,
          ...headers,
        },
        body,
      });
      const text = await response.text();
      let json;
      try {
        json = text ? JSON.parse(text) : undefined;
      } catch {
        json = undefined;
      }
      return { status: response.status, headers: response.headers, text, json };
    },
  };
  return server;
}

/**
 * A fetch that connects from the given local address, so the server sees another client address
 * (any 127.x.y.z reaches a loopback server). For supabase-js: createClient(url, key, { global: {
 * fetch: fetchFrom('127.0.0.2') } }).
 */
export function fetchFrom(localAddress) {
  return (input, init = {}) =>
    new Promise((resolveFetch, rejectFetch) => {
      const url = new URL(typeof input === 'string' || input instanceof URL ? input : input.url);
      const headers = Object.fromEntries(new Headers(init.headers ?? {}));
      const req = httpRequest(url, { method: init.method ?? 'GET', headers, localAddress }, (res) => {
        const chunks = [];
        res.on('data', (chunk) => chunks.push(chunk));
        res.on('end', () => {
          const responseHeaders = new Headers();
          for (const [name, value] of Object.entries(res.headers)) {
            for (const one of [value].flat()) responseHeaders.append(name, one);
          }
          const empty = [101, 204, 205, 304].includes(res.statusCode);
          resolveFetch(
            new Response(empty ? null : Buffer.concat(chunks), {
              status: res.statusCode,
              headers: responseHeaders,
            }),
          );
        });
        res.on('error', rejectFetch);
      });
      req.on('error', rejectFetch);
      if (init.body !== undefined && init.body !== null) req.write(init.body);
      req.end();
    });
}

/** Waits until check() answers a truthy value (polling), or fails after timeoutMs. */
export async function eventually(check, { timeoutMs = 60_000, what = 'the condition' } = {}) {
  const until = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > until) throw new Error(`${what} did not come true in time (last: ${last})`);
    await sleep(250);
  }
}

let emailCounter = 0;
/** An e-mail address no earlier test has used. */
export function uniqueEmail(prefix = 'user') {
  emailCounter += 1;
  return `${prefix}-${Date.now().toString(36)}-${emailCounter}-${randomUUID().slice(0, 8)}@example.com`;
}

/** Throws with the backend's error when a supabase-js result carries one; returns its data. */
export function ok(result, what = 'request') {
  if (result.error) {
    const e = result.error;
    throw new Error(`${what} failed: ${e.message} (code ${e.code ?? '-'}, details ${e.details ?? '-'})`);
  }
  return result.data;
}
