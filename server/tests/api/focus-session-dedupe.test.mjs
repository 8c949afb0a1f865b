// A focus session that the application sends again (its first answer was lost) is stored once.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ok, startServer } from './harness.mjs';

let server;
let ana;
let bob;

before(async () => {
  server = await startServer();
  ana = await server.newUser();
  bob = await server.newUser();
});
after(async () => {
  await server?.stop();
});

const session = (user, values = {}) => ({
  user_id: user.user.id,
  session_type: 'pomodoro',
  duration_minutes: 25,
  started_at: '2026-03-02T09:00:00.000Z',
  ended_at: '2026-03-02T09:25:00.000Z',
  ...values,
});

const stored = async (user) =>
  ok(
    await user.client
      .from('focus_sessions')
      .select('session_type, started_at, duration_minutes')
      .eq('user_id', user.user.id)
      .order('started_at', { ascending: true }),
  );

describe('focus sessions stored once', () => {
  test('a second insert of the same owner, type and start is refused as a duplicate', async () => {
    const first = await ana.client.from('focus_sessions').insert(session(ana));
    assert.equal(first.error, null);

    // The same instant written another way is still the same session.
    const again = await ana.client
      .from('focus_sessions')
      .insert(session(ana, { started_at: '2026-03-02T06:00:00-03:00', duration_minutes: 24.99 }));
    assert.equal(again.status, 409);
    assert.equal(again.error?.code, '23505');
    assert.deepEqual(
      (await stored(ana)).map((row) => [row.session_type, row.duration_minutes]),
      [['pomodoro', 25]],
    );
  });

  test('another type, another owner or a manual entry at the same instant is its own session', async () => {
    const start = '2026-03-03T00:00:00.000Z';
    const rows = [
      [ana, session(ana, { started_at: start })],
      [ana, session(ana, { started_at: start, session_type: 'timer' })],
      [bob, session(bob, { started_at: start })],
      // Manual entries all start at midnight of their day: several on one day are allowed.
      [ana, session(ana, { started_at: start, session_type: 'manual', is_manual: true, duration_minutes: 30 })],
      [ana, session(ana, { started_at: start, session_type: 'manual', is_manual: true, duration_minutes: 45 })],
    ];
    for (const [user, row] of rows) {
      const { error } = await user.client.from('focus_sessions').insert(row);
      assert.equal(error, null, `${row.session_type} for ${user === ana ? 'ana' : 'bob'}`);
    }
    const anaThatDay = (await stored(ana)).filter((row) => Date.parse(row.started_at) === Date.parse(start));
    assert.deepEqual(anaThatDay.map((row) => row.session_type).sort(), ['manual', 'manual', 'pomodoro', 'timer']);
    assert.equal((await stored(bob)).length, 1);
  });
});
