// Clients that try to take the server down or make it misbehave, against the real server on
// loopback through raw sockets: oversized and compressed bodies, slow and numerous connections,
// a second server on the same port, and requests that must get a clear 4xx answer.
// Every wait is bounded; the bounds are generous and say nothing about speed.

import assert from 'node:assert/strict';
import { chmod, mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { gzipSync } from 'node:zlib';
import { startServer } from './harness.mjs';

const MiB = 1024 * 1024;
const BODY_LIMIT = MiB; // the server's default
const HEADER_DEADLINE_MS = 10_000; // the server's default header timeout

let server;
let user;

before(async () => {
  server = await startServer();
  user = await server.newUser();
});
after(async () => {
  await server?.stop();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function openSocket() {
  const { hostname, port } = new URL(server.url);
  return net.connect({ host: hostname, port: Number(port) });
}

/** The first HTTP answer in `data`: { status, headers (lower-case names), body }, or null. */
function parseAnswer(data) {
  const end = data.indexOf('\r\n\r\n');
  if (end < 0) return null;
  const lines = data.subarray(0, end).toString('latin1').split('\r\n');
  const status = Number(lines[0].split(' ')[1]);
  const headers = {};
  for (const line of lines.slice(1)) {
    const colon = line.indexOf(':');
    headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
  }
  const length = Number(headers['content-length'] ?? 0);
  const body = data.subarray(end + 4, end + 4 + length);
  return body.length < length ? null : { status, headers, body: body.toString('utf8') };
}

/**
 * Sends `head`, then the pieces `nextPiece()` gives (until it gives null) as fast as the connection
 * takes them, and stops once the server has answered or closed. Answers { answer, flushed, error }:
 * `flushed` counts the body bytes the client's system accepted, which bounds what the server read
 * (plus what the two socket buffers hold).
 */
function sendUntilAnswered(head, nextPiece, timeoutMs = 60_000) {
  return new Promise((resolve) => {
    const socket = openSocket();
    let received = Buffer.alloc(0);
    let flushed = 0;
    let error = null;
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      socket.destroy();
      resolve({ answer: parseAnswer(received), flushed, error });
    };
    const timer = setTimeout(() => {
      error = 'timeout';
      finish();
    }, timeoutMs);
    socket.on('data', (chunk) => {
      received = Buffer.concat([received, chunk]);
    });
    socket.on('error', (e) => {
      error ??= e.code;
    });
    socket.on('close', finish);
    socket.on('connect', async () => {
      socket.write(head);
      for (;;) {
        if (done || socket.destroyed || socket.writableEnded || parseAnswer(received)) return;
        const piece = nextPiece();
        if (!piece) {
          socket.end();
          return;
        }
        const more = socket.write(piece, (e) => {
          if (!e) flushed += piece.length;
        });
        if (!more) {
          await new Promise((r) => {
            socket.once('drain', r);
            socket.once('close', r);
          });
        }
      }
    });
  });
}

/** Gives `total` bytes in pieces of `size`, each made by `make(size)`. */
function pieces(total, size, make) {
  let left = total;
  return () => {
    if (left <= 0) return null;
    const n = Math.min(size, left);
    left -= n;
    return make(n);
  };
}

/** One request over a fresh connection; answers the parsed answer or throws. */
async function rawRequest(text, timeoutMs = 30_000) {
  const { answer, error } = await sendUntilAnswered(text, () => null, timeoutMs);
  if (!answer) throw new Error(`no answer (${error})`);
  return answer;
}

function restHead(method, path, extraLines = []) {
  return [
    `${method} ${path} HTTP/1.1`,
    'Host: 127.0.0.1',
    `apikey: ${server.anonKey}`,
    `Authorization: Bearer ${user.session.access_token}`,
    'Content-Type: application/json',
    'Content-Profile: public',
    'Connection: close',
    ...extraLines,
  ].join('\r\n');
}

describe('bodies and headers are limited by what is actually read', () => {
  test('oversized bodies are refused before much more than the limit is read', async () => {
    const sent = 64 * MiB;
    const chunk = Buffer.alloc(64 * 1024, 'a');
    const chunked = (n) =>
      Buffer.concat([Buffer.from(`${n.toString(16)}\r\n`), chunk.subarray(0, n), Buffer.from('\r\n')]);
    const cases = {
      'a chunked body': {
        head: `${restHead('POST', '/rest/v1/daily_tasks', ['Transfer-Encoding: chunked'])}\r\n\r\n`,
        next: pieces(sent, chunk.length, chunked),
        statuses: [413],
      },
      'a request line without a line end': {
        head: 'GET /',
        next: pieces(sent, chunk.length, (n) => chunk.subarray(0, n)),
        statuses: [414, 431],
      },
      'a header that never ends': {
        head: 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ',
        next: pieces(sent, chunk.length, (n) => chunk.subarray(0, n)),
        statuses: [431],
      },
    };
    for (const [name, c] of Object.entries(cases)) {
      const { answer, flushed, error } = await sendUntilAnswered(c.head, c.next);
      assert.ok(answer, `${name}: an answer (${error})`);
      assert.ok(c.statuses.includes(answer.status), `${name}: got ${answer.status} ${answer.body}`);
      assert.equal(typeof JSON.parse(answer.body).message, 'string', name);
      // The socket buffers on both sides hold a few MiB at most.
      assert.ok(flushed < BODY_LIMIT + 16 * MiB, `${name}: ${flushed} bytes were taken`);
    }
  });

  test('compressed request bodies are refused instead of expanded', async () => {
    const bomb = gzipSync(Buffer.alloc(32 * MiB)); // about 32 KiB on the wire
    const head = restHead('POST', '/rest/v1/daily_tasks', [
      'Content-Encoding: gzip',
      `Content-Length: ${bomb.length}`,
    ]);
    const answer = await rawRequest(Buffer.concat([Buffer.from(`${head}\r\n\r\n`), bomb]));
    assert.equal(answer.status, 415, answer.body);
    assert.match(JSON.parse(answer.body).message, /Content-Encoding/);
  });
});

describe('slow and numerous connections', () => {
  test('64 slow headers do not keep a normal client waiting, and are dropped at the deadline', async () => {
    const started = Date.now();
    const slow = Array.from({ length: 64 }, () => {
      const socket = openSocket();
      const state = { closedAt: null };
      socket.on('error', () => {});
      socket.on('close', () => {
        state.closedAt = Date.now();
        clearInterval(state.drip);
      });
      socket.on('connect', () => {
        socket.write('GET /auth/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ');
        state.drip = setInterval(() => socket.write('a'), 1000);
      });
      return { socket, state };
    });
    try {
      await sleep(500);
      let answered = 0;
      while (Date.now() - started < HEADER_DEADLINE_MS + 2_000) {
        const response = await fetch(`${server.url}/auth/v1/health`, {
          signal: AbortSignal.timeout(10_000),
        });
        assert.equal(response.status, 200);
        await response.arrayBuffer();
        answered += 1;
        await sleep(200);
      }
      assert.ok(answered > 10, `only ${answered} answers`);

      const until = started + HEADER_DEADLINE_MS + 20_000;
      while (slow.some((s) => s.state.closedAt === null) && Date.now() < until) await sleep(200);
      const open = slow.filter((s) => s.state.closedAt === null).length;
      assert.equal(open, 0, `${open} slow connections still open after the header deadline`);
    } finally {
      for (const { socket, state } of slow) {
        clearInterval(state.drip);
        socket.destroy();
      }
    }
  });

  test('a burst of 1,000 connections is answered without a reset', async () => {
    const request = 'GET /auth/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n';
    const outcomes = await Promise.all(
      Array.from({ length: 1000 }, () => rawRequest(request, 60_000).catch((e) => e)),
    );
    const failures = outcomes.filter((o) => o instanceof Error);
    assert.equal(failures.length, 0, `${failures.length} failed, e.g. ${failures[0]?.message}`);
    // A full worker queue answers 503 with Retry-After, which is an answer too.
    const other = outcomes.filter((o) => o.status !== 200 && o.status !== 503);
    assert.equal(other.length, 0, `unexpected statuses: ${other.map((o) => o.status)}`);
  });

  test('a second server on the same port refuses to start', async () => {
    const { port } = new URL(server.url);
    const dataDir = await mkdtemp(join(tmpdir(), 'veltumo-second-'));
    await chmod(dataDir, 0o711);
    let second;
    let refusal;
    try {
      second = await startServer({ args: ['--port', port], dataDir });
    } catch (error) {
      refusal = error;
    } finally {
      await second?.stop();
      await rm(dataDir, { recursive: true, force: true });
    }
    assert.match(String(refusal?.message), /already in use/, 'the second server must not start');
    const response = await fetch(`${server.url}/auth/v1/health`);
    assert.equal(response.status, 200, 'the first server keeps serving');
  });
});

describe('request-level answers', () => {
  test('a deeply nested JSON body is a 400, not a failure', async () => {
    const deep = '['.repeat(100_000) + ']'.repeat(100_000);
    for (const path of ['/rest/v1/daily_tasks', '/auth/v1/signup', '/rest/v1/rpc/ensure_my_user_bootstrap']) {
      const response = await server.request(path, {
        method: 'POST',
        token: user.session.access_token,
        headers: { 'Content-Type': 'application/json', 'Content-Profile': 'public' },
        body: deep,
      });
      assert.equal(response.status, 400, `${path}: ${response.text.slice(0, 200)}`);
      assert.match(response.json?.message ?? response.json?.msg ?? '', /nested/, path);
    }
    const alive = await fetch(`${server.url}/auth/v1/health`);
    assert.equal(alive.status, 200);
  });

  test('a very long path is a 414, and the server keeps serving', async () => {
    for (const prefix of ['/rest/v1/', '/storage/v1/object/public/sounds/', '/']) {
      const response = await fetch(`${server.url}${prefix}${'a'.repeat(30_000)}`);
      assert.equal(response.status, 414, prefix);
      assert.equal(typeof (await response.json()).message, 'string', prefix);
    }
    const alive = await fetch(`${server.url}/auth/v1/health`);
    assert.equal(alive.status, 200);
  });

  test('every Prefer header is read, and bodies without Content-Length are accepted', async () => {
    const row = JSON.stringify({ user_id: user.user.id, title: 'Two preferences' });
    const twoPrefers = await rawRequest(
      `${restHead('POST', '/rest/v1/daily_tasks?select=title', [
        'Prefer: missing=default',
        'Prefer: return=representation',
        `Content-Length: ${row.length}`,
      ])}\r\n\r\n${row}`,
    );
    assert.equal(twoPrefers.status, 201, twoPrefers.body);
    assert.deepEqual(JSON.parse(twoPrefers.body), [{ title: 'Two preferences' }]);

    const chunkedRow = JSON.stringify({ user_id: user.user.id, title: 'Chunked' });
    const chunked = await rawRequest(
      `${restHead('POST', '/rest/v1/daily_tasks?select=title', [
        'Prefer: return=representation',
        'Transfer-Encoding: chunked',
      ])}\r\n\r\n${chunkedRow.length.toString(16)}\r\n${chunkedRow}\r\n0\r\n\r\n`,
    );
    assert.equal(chunked.status, 201, chunked.body);
    assert.deepEqual(JSON.parse(chunked.body), [{ title: 'Chunked' }]);

    const noBody = await rawRequest(`${restHead('POST', '/rest/v1/rpc/ensure_my_user_bootstrap')}\r\n\r\n`);
    assert.ok(noBody.status >= 200 && noBody.status < 300, `${noBody.status} ${noBody.body}`);
  });

  test('sound ranges follow RFC 9110: 416, one merged range, never more than the file', async () => {
    const folder = join(server.dataDir, 'sounds', 'ranges');
    await mkdir(folder, { recursive: true });
    await writeFile(join(folder, 'three.mp3'), 'abc');
    const big = Buffer.alloc(MiB, 'z');
    await writeFile(join(folder, 'big.mp3'), big);
    const overlapping = Array.from({ length: 100 }, () => `0-${MiB - 1}`).join(',');
    const separate = Array.from({ length: 100 }, (_, i) => `${i * 10}-${i * 10 + 4}`).join(',');
    const cases = [
      { file: 'three.mp3', range: 'bytes=5-9', status: 416, contentRange: 'bytes */3', body: null },
      { file: 'three.mp3', range: 'bytes=0-,0-', status: 206, contentRange: 'bytes 0-2/3', body: 'abc' },
      { file: 'three.mp3', range: 'bytes=1-1', status: 206, contentRange: 'bytes 1-1/3', body: 'b' },
      { file: 'three.mp3', range: 'bytes=-2', status: 206, contentRange: 'bytes 1-2/3', body: 'bc' },
      { file: 'three.mp3', range: 'bytes=2-1', status: 200, contentRange: null, body: 'abc' },
      { file: 'big.mp3', range: `bytes=${overlapping}`, status: 206, contentRange: `bytes 0-${MiB - 1}/${MiB}`, length: MiB },
      { file: 'big.mp3', range: `bytes=${separate}`, status: 200, contentRange: null, length: MiB },
    ];
    for (const c of cases) {
      const response = await fetch(`${server.url}/storage/v1/object/public/sounds/ranges/${c.file}`, {
        headers: { Range: c.range },
      });
      const body = Buffer.from(await response.arrayBuffer());
      const name = `${c.file} ${c.range.slice(0, 40)}`;
      assert.equal(response.status, c.status, name);
      assert.equal(response.headers.get('content-range'), c.contentRange, name);
      if (c.body !== undefined && c.body !== null) assert.equal(body.toString(), c.body, name);
      if (c.length !== undefined) assert.equal(body.length, c.length, name);
    }
  });
});
