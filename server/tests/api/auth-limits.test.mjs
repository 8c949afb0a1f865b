// The auth limits as an attacker meets them: two servers on one database count together, wrong
// passwords from one client address lock only that address out, magic-link requests that create
// accounts count as sign-ups of their client address, and only a trusted proxy names the client.

import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { createClient } from '@supabase/supabase-js';
import { fetchFrom, ok, startServer, uniqueEmail } from './harness.mjs';

const LIMITS = [
  '--rate-sign-in-per-email',
  '3',
  '--rate-sign-in-per-ip',
  '6',
  '--rate-sign-ups-per-ip',
  '3',
  // One signing secret: the two servers are replicas of one service.
  '--jwt-secret',
  randomBytes(32).toString('hex'),
  // As if a reverse proxy ran on 127.0.0.1.
  '--trusted-proxies',
  '127.0.0.1',
];

let first;
let second;
before(async () => {
  first = await startServer({ args: LIMITS });
  second = await startServer({ args: [...LIMITS, '--database-url', await first.databaseUrl()] });
  assert.equal(second.anonKey, first.anonKey);
});
after(async () => {
  await second?.stop();
  await first?.stop();
});

/** A client of `server` whose requests come from another loopback address. */
function clientFrom(server, address) {
  return createClient(server.url, server.anonKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    global: { fetch: fetchFrom(address) },
  });
}

describe('two servers on one database', () => {
  test('count sign-in attempts together', async () => {
    const email = uniqueEmail('shared');
    const servers = [first, second, first, second];
    const answers = [];
    for (const server of servers) {
      const { error } = await clientFrom(server, '127.0.0.2').auth.signInWithPassword({
        email,
        password: 'wrong-guess',
      });
      answers.push(error?.status);
    }
    assert.deepEqual(answers, [400, 400, 400, 429], 'the fourth attempt is one too many, wherever it lands');
  });
});

describe('wrong passwords for an address', () => {
  test('lock out the client address they come from, not the owner', async () => {
    const owner = await first.newUser();
    const attacker = clientFrom(second, '127.0.0.3');
    for (let i = 0; i < 3; i += 1) {
      const { error } = await attacker.auth.signInWithPassword({ email: owner.email, password: `guess-${i}` });
      assert.equal(error?.code, 'invalid_credentials');
    }
    const blocked = await attacker.auth.signInWithPassword({ email: owner.email, password: owner.password });
    assert.equal(blocked.error?.status, 429, 'even the right password, from there');
    ok(
      await second.client().auth.signInWithPassword({ email: owner.email, password: owner.password }),
      "the owner's own sign-in, on the same server",
    );
  });

  test('from one client address are limited across addresses too', async () => {
    const attacker = clientFrom(first, '127.0.0.4');
    const statuses = [];
    for (let i = 0; i < 7; i += 1) {
      const { error } = await attacker.auth.signInWithPassword({ email: uniqueEmail('spray'), password: 'guess' });
      statuses.push(error?.status);
    }
    assert.deepEqual(statuses, [400, 400, 400, 400, 400, 400, 429]);
  });
});

describe('magic links', () => {
  test('that create accounts count as sign-ups of their client address', async () => {
    const flooder = clientFrom(second, '127.0.0.5');
    const addresses = Array.from({ length: 4 }, () => uniqueEmail('flood'));
    const statuses = [];
    for (const email of addresses) {
      const { error } = await flooder.auth.signInWithOtp({ email });
      statuses.push(error?.status ?? 200);
    }
    assert.deepEqual(statuses, [200, 200, 200, 429]);
    const mails = await first.readOutbox();
    const secondMails = await second.readOutbox();
    const sent = [...mails, ...secondMails].filter((m) => m.text.includes(addresses[3]));
    assert.equal(sent.length, 0, 'no account and no mail for the refused address');

    // Existing accounts still get their links from there.
    const known = await first.newUser();
    ok(await flooder.auth.signInWithOtp({ email: known.email }), 'a link for an existing account');
  });
});

describe('the client address behind a proxy', () => {
  /** A wrong-password attempt sent from `from` with the given X-Forwarded-For; its status. */
  async function attempt(from, forwardedFor) {
    const response = await fetchFrom(from)(`${first.url}/auth/v1/token?grant_type=password`, {
      method: 'POST',
      headers: {
        apikey: first.anonKey,
        'Content-Type': 'application/json',
        'X-Forwarded-For': forwardedFor,
      },
      body: JSON.stringify({ email: uniqueEmail('proxied'), password: 'guess' }),
    });
    return response.status;
  }

  test('is taken from X-Forwarded-For of a trusted proxy only', async () => {
    const viaProxy = [];
    for (let i = 0; i < 7; i += 1) viaProxy.push(await attempt('127.0.0.1', '198.51.100.1, 203.0.113.7'));
    assert.deepEqual(viaProxy, [400, 400, 400, 400, 400, 400, 429], 'the client behind the proxy is limited');
    assert.equal(await attempt('127.0.0.1', '203.0.113.8'), 400, 'another client behind the proxy is not');

    const spoofed = [];
    for (let i = 0; i < 7; i += 1) spoofed.push(await attempt('127.0.0.6', `203.0.113.${100 + i}`));
    assert.deepEqual(spoofed, [400, 400, 400, 400, 400, 400, 429], 'anyone else is counted by its own address');
  });
});

