// Requests the application would never send: each gets a clear 4xx JSON error and writes nothing.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ok, startServer, uniqueEmail } from './harness.mjs';

let server;
let user;
let token;

before(async () => {
  server = await startServer();
  user = await server.newUser();
  token = user.session.access_token;
});
after(async () => {
  await server?.stop();
});

const countDailyTasks = async () => {
  const { count, error } = await user.client
    .from('daily_tasks')
    .select('*', { count: 'exact', head: true })
    .eq('user_id', user.user.id);
  assert.equal(error, null);
  return count ?? 0;
};

/** A PostgREST-style error: a 4xx status and a JSON body with a message. */
function assertClientError(response, name) {
  assert.ok(
    response.status >= 400 && response.status < 500,
    `${name}: 4xx, got ${response.status} ${response.text}`,
  );
  assert.equal(
    typeof response.json?.message,
    'string',
    `${name}: JSON body with a message, got ${response.text}`,
  );
  assert.notEqual(response.json.message, '', name);
}

describe('malformed requests', () => {
  test('bodies that are not a row, or not JSON at all, are refused', async () => {
    const json = {
      'Content-Type': 'application/json',
      'Content-Profile': 'public',
      Prefer: 'return=representation',
    };
    const cases = {
      'truncated JSON': '{"user_id": "',
      'not JSON': 'title=hello',
      'a bare string': '"hello"',
      'a number': '42',
      'an array of non-objects': '[1, 2]',
      'an empty body': '',
    };
    for (const [name, body] of Object.entries(cases)) {
      const response = await server.request('/rest/v1/daily_tasks?select=id', {
        method: 'POST',
        token,
        headers: json,
        body,
      });
      assertClientError(response, name);
    }
    const rpc = await server.request('/rest/v1/rpc/reorder_weekly_activities', {
      method: 'POST',
      token,
      headers: json,
      body: '{"p_day_of_week": 1, "p_activity_ids": [',
    });
    assertClientError(rpc, 'truncated rpc arguments');
    assert.equal(await countDailyTasks(), 0);
  });

  test('unknown tables, columns and procedures are named errors, not rows', async () => {
    const uid = user.user.id;
    const cases = {
      'an unknown table': () => user.client.from('no_such_table').select('*'),
      'an unknown column in select': () => user.client.from('daily_tasks').select('id, no_such_column'),
      'an unknown column in a filter': () =>
        user.client.from('daily_tasks').select('id').eq('no_such_column', 1),
      'an unknown column in the order': () =>
        user.client.from('daily_tasks').select('id').order('no_such_column'),
      'an unknown embedded table': () => user.client.from('weekly_tasks').select('id, no_such_table(name)'),
      'an unknown column in an insert': () =>
        user.client.from('daily_tasks').insert({ user_id: uid, title: 'Ghost', no_such_column: 1 }).select(),
      'an unknown column in an update': () =>
        user.client.from('daily_tasks').update({ no_such_column: 1 }).eq('user_id', uid),
      'an unknown procedure': () => user.client.rpc('no_such_procedure', {}),
      'unknown procedure arguments': () =>
        user.client.rpc('reorder_weekly_activities', { p_day: 1, p_ids: [] }),
      'a value of the wrong type': () => user.client.from('daily_tasks').select('id').eq('id', 'not-a-uuid'),
      'an identifier with quotes': () =>
        user.client.from('daily_tasks"; drop table daily_tasks; --').select('*'),
      'a column with quotes': () =>
        user.client.from('daily_tasks').select('id,"title"; drop table daily_tasks; --'),
    };
    for (const [name, request] of Object.entries(cases)) {
      const result = await request();
      assert.ok(result.error, `${name}: an error`);
      assert.ok(result.status >= 400 && result.status < 500, `${name}: 4xx, got ${result.status}`);
      assert.equal(typeof result.error.message, 'string', name);
      assert.equal(result.data, null, name);
    }
    assert.equal(await countDailyTasks(), 0);
    ok(await user.client.from('daily_tasks').select('id').eq('user_id', uid), 'the table still answers');
  });

  test('a missing key or a tampered token is refused with 401', async () => {
    const path = `/rest/v1/daily_tasks?select=id&user_id=eq.${user.user.id}`;
    const noKey = await fetch(server.url + path, { headers: { Authorization: `Bearer ${token}` } });
    assert.equal(noKey.status, 401);

    const [header, payload, signature] = token.split('.');
    const claims = JSON.parse(Buffer.from(payload, 'base64url').toString());
    const forged = Buffer.from(
      JSON.stringify({ ...claims, sub: '00000000-0000-4000-8000-000000000000' }),
    ).toString('base64url');
    const cases = {
      'a changed payload': `${header}.${forged}.${signature}`,
      'a changed signature': `${header}.${payload}.${signature.slice(0, -4)}AAAA`,
      'no signature': `${header}.${payload}.`,
      'not a token': 'garbage',
    };
    for (const [name, bad] of Object.entries(cases)) {
      const response = await server.request(path, { token: bad });
      assert.equal(response.status, 401, `${name}: ${response.text}`);
    }
  });
});

/** A minimal well-formed WebP file of `size` bytes. */
function webp(size = 64) {
  const bytes = Buffer.alloc(size);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(size - 8, 4);
  bytes.write('WEBPVP8 ', 8);
  return bytes;
}

describe('input the database cannot hold', () => {
  test('a NUL in a filter value is refused instead of cutting the value', async () => {
    ok(await user.client.from('daily_tasks').insert({ user_id: user.user.id, title: 'a' }), 'insert');
    for (const query of ['title=eq.a%00b', 'title=in.(x,a%00b)', 'ti%00tle=eq.a']) {
      const response = await server.request(`/rest/v1/daily_tasks?select=title&${query}`, { token });
      assertClientError(response, query);
      assert.equal(response.status, 400, query);
    }
    ok(await user.client.from('daily_tasks').delete().eq('user_id', user.user.id), 'clean up');
  });

  test('user metadata with a NUL, or larger than 16 KiB, is refused and nothing changes', async () => {
    const cases = [
      { name: 'a NUL in a value', data: { display_name: 'a\u0000b' }, status: 400 },
      { name: 'a NUL in a key', data: { ['x\u0000y']: 1 }, status: 400 },
      { name: 'a NUL deep inside', data: { prefs: { list: ['ok', 'b\u0000'] } }, status: 400 },
      { name: 'more than 16 KiB', data: { bio: 'x'.repeat(17 * 1024) }, status: 422 },
    ];
    for (const { name, data, status } of cases) {
      const update = await server.request('/auth/v1/user', {
        method: 'PUT',
        token,
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ data }),
      });
      assert.equal(update.status, status, `update, ${name}: ${update.text}`);
      assert.equal(update.json.code, 'validation_failed', name);
      const signUp = await server.request('/auth/v1/signup', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ email: uniqueEmail('meta'), password: 'meta-Passw0rd', data }),
      });
      assert.equal(signUp.status, status, `sign-up, ${name}: ${signUp.text}`);
    }
    // Many small updates cannot add up past the limit either.
    const half = { a: 'x'.repeat(9 * 1024) };
    ok(await user.client.auth.updateUser({ data: half }), 'first half');
    const more = await user.client.auth.updateUser({ data: { b: 'x'.repeat(9 * 1024) } });
    assert.equal(more.error?.status, 422);
    const { user: stored } = ok(await user.client.auth.getUser(), 'the user');
    assert.equal(stored.user_metadata.b, undefined);
    ok(await user.client.auth.updateUser({ data: { a: null } }), 'clean up');
  });

  test('an avatar upload with the token of a deleted account is refused as unauthorized', async () => {
    const gone = await server.newUser();
    await server.sql(`delete from auth.users where id = '${gone.user.id}'`);
    const response = await fetch(`${server.url}/functions/v1/manage-avatar`, {
      method: 'POST',
      headers: {
        apikey: server.anonKey,
        Authorization: `Bearer ${gone.session.access_token}`,
        'Content-Type': 'image/webp',
      },
      body: webp(),
    });
    assert.ok([401, 404].includes(response.status), `got ${response.status}`);
    const body = await response.json();
    assert.equal(typeof body.error, 'string');
  });
});
