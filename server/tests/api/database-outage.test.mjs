// The database goes away under a running server: the server says so on its health endpoints,
// answers data requests with a plain 503, and serves again once the database is back, without
// being restarted. The embedded database is started again by the server itself.

import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, describe, test } from 'node:test';
import { eventually, ok, startServer } from './harness.mjs';

const started = [];
const orphanedDatabases = [];
after(async () => {
  for (const server of started.reverse()) await server.stop();
  // A test that failed half-way may leave the database of a killed server running.
  for (const owner of orphanedDatabases) {
    try {
      process.kill(await owner.postmasterPid(), 'SIGKILL');
    } catch {
      // stopped already
    }
    await rm(owner.dataDir, { recursive: true, force: true });
  }
});

async function launch(options) {
  const server = await startServer(options);
  started.push(server);
  return server;
}

/** A data read as the application makes it: its status and body. */
async function readCategories(server, account) {
  const response = await server.request(`/rest/v1/categories?select=id&user_id=eq.${account.user.id}`, {
    token: account.session.access_token,
  });
  return response;
}

describe('a database given by URL', () => {
  test('down: health answers 503 and requests a plain 503; back: requests work again', async () => {
    // A server whose only job is to create a database cluster; killed, it leaves the cluster
    // running without anyone to restart it.
    const owner = await launch();
    const databaseUrl = await owner.databaseUrl();
    await owner.kill();
    orphanedDatabases.push(owner);
    const app = await launch({ args: ['--database-url', databaseUrl] });
    const account = await app.newUser();
    assert.equal((await readCategories(app, account)).status, 200);
    assert.equal((await app.request('/health')).status, 200);
    assert.equal((await app.request('/auth/v1/health')).status, 200);

    process.kill(await owner.postmasterPid(), 'SIGKILL');
    await eventually(async () => (await app.request('/auth/v1/health')).status === 503, {
      timeoutMs: 30_000,
      what: 'auth health 503',
    });
    assert.equal((await app.request('/health')).status, 503);
    const refused = await readCategories(app, account);
    assert.equal(refused.status, 503, refused.text);
    assert.equal(refused.json.message, 'Database connection error');
    assert.equal(refused.json.code, 'PGRST000');
    assert.equal(refused.json.details, null, 'the driver says nothing to the client');

    // The database comes back (a server on its folder starts it again after the crash).
    const revived = await launch({ dataDir: owner.dataDir });
    await eventually(async () => (await app.request('/auth/v1/health')).status === 200, {
      timeoutMs: 30_000,
      what: 'auth health 200',
    });
    assert.equal((await readCategories(app, account)).status, 200);
    assert.equal((await app.request('/health')).status, 200);
    assert.ok(app.running(), 'the same server process served throughout');
    await revived.stop();
  });
});

describe('the embedded database', () => {
  test('killed, it is started again and requests work without restarting the server', async () => {
    const server = await launch();
    const account = await server.newUser();
    const before = await server.postmasterPid();
    process.kill(before, 'SIGKILL');

    // A backend of the killed postmaster may still answer on its open connection for a moment,
    // so a read counts only once a new postmaster runs.
    const newPostmaster = async () => {
      try {
        return (await server.postmasterPid()) !== before;
      } catch {
        return false; // between the clusters there is no pid file
      }
    };
    const answer = await eventually(
      async () => {
        if (!(await newPostmaster())) return null;
        const response = await readCategories(server, account);
        return response.status === 200 ? response : null;
      },
      { timeoutMs: 60_000, what: 'a data read served by a new postmaster' },
    );
    assert.ok(answer.json.length > 0, 'the data survived');
    assert.equal((await server.request('/auth/v1/health')).status, 200);
    ok(await account.client.from('daily_tasks').insert({ user_id: account.user.id, title: 'after' }), 'a write');
    assert.ok(server.running());
  });
});
