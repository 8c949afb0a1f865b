// Daily tasks (with their completion log rows) and focus sessions.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { ok, startServer } from './harness.mjs';

const DAILY_COLUMNS = 'id, title, is_completed, notes, priority, subtasks, created_at';
const FOCUS_COLUMNS =
  'id, duration_minutes, session_type, started_at, ended_at, is_manual, notes, category_id, categories(name, color)';
const ISO_WITH_ZONE = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$/;

let server;
let user;
let uid;

before(async () => {
  server = await startServer();
  user = await server.newUser();
  uid = user.user.id;
});
after(async () => {
  await server?.stop();
});

describe('daily tasks', () => {
  const list = async () =>
    ok(
      await user.client
        .from('daily_tasks')
        .select(DAILY_COLUMNS)
        .eq('user_id', uid)
        .order('created_at', { ascending: true }),
      'daily list',
    );
  const add = (title) =>
    user.client.from('daily_tasks').insert({ user_id: uid, title }).select(DAILY_COLUMNS).single();

  test('a new task takes the defaults and the list keeps creation order', async () => {
    const first = ok(await add('Call the bank'));
    assert.deepEqual(
      { ...first, id: undefined, created_at: undefined },
      {
        id: undefined,
        title: 'Call the bank',
        is_completed: false,
        notes: null,
        priority: null,
        subtasks: null,
        created_at: undefined,
      },
    );
    assert.match(first.created_at, ISO_WITH_ZONE);
    const second = ok(await add('Water plants'));
    assert.deepEqual(
      (await list()).map((t) => t.id),
      [first.id, second.id],
    );
  });

  test('an edit returns the stored task with notes, priority and subtasks', async () => {
    const task = ok(await add('Plan trip'));
    const subtasks = [
      { id: randomUUID(), text: 'Book train', done: true },
      { id: randomUUID(), text: 'Pack', done: false },
    ];
    const edited = ok(
      await user.client
        .from('daily_tasks')
        .update({ title: 'Plan the trip', notes: 'x'.repeat(140), priority: 'P1', subtasks })
        .eq('id', task.id)
        .eq('user_id', uid)
        .select(DAILY_COLUMNS)
        .single(),
    );
    assert.deepEqual(edited, {
      ...task,
      title: 'Plan the trip',
      notes: 'x'.repeat(140),
      priority: 'P1',
      subtasks,
    });

    const done = await user.client
      .from('daily_tasks')
      .update({ is_completed: true })
      .eq('id', task.id)
      .eq('user_id', uid);
    assert.equal(done.error, null);
    assert.equal((await list()).find((t) => t.id === task.id).is_completed, true);
  });

  test('values the task cannot hold are refused and nothing changes', async () => {
    const task = ok(await add('Steady'));
    const cases = [
      { notes: 'x'.repeat(141) },
      { priority: 'P4' },
      { priority: 'p1' },
      { subtasks: { id: 'a', text: 'not a list', done: false } },
      { title: '' },
    ];
    for (const values of cases) {
      const { error } = await user.client
        .from('daily_tasks')
        .update(values)
        .eq('id', task.id)
        .eq('user_id', uid);
      assert.ok(error, `refused: ${JSON.stringify(values).slice(0, 60)}`);
    }
    assert.deepEqual(
      (await list()).find((t) => t.id === task.id),
      task,
    );
  });

  test('delete by id returns the id; delete by owner clears the day', async () => {
    const task = ok(await add('Temporary'));
    const removed = ok(
      await user.client.from('daily_tasks').delete().eq('id', task.id).eq('user_id', uid).select('id'),
    );
    assert.deepEqual(removed, [{ id: task.id }]);
    assert.ok(!(await list()).some((t) => t.id === task.id));

    const clear = await user.client.from('daily_tasks').delete().eq('user_id', uid);
    assert.equal(clear.error, null);
    assert.deepEqual(await list(), []);
  });

  test('a daily completion log row returns its id and completion time', async () => {
    const row = ok(
      await user.client
        .from('weekly_task_completions')
        .insert({
          user_id: uid,
          task_id: null,
          title: 'Call the bank',
          category_id: null,
          notes: 'done early',
        })
        .select('id, completed_at')
        .single(),
    );
    assert.deepEqual(Object.keys(row).sort(), ['completed_at', 'id']);
    assert.equal(typeof row.id, 'string');
    assert.match(row.completed_at, ISO_WITH_ZONE);
    assert.ok(Math.abs(Date.parse(row.completed_at) - Date.now()) < 5 * 60_000);
  });
});

describe('focus sessions', () => {
  let reading;
  const session = (values) => ({
    user_id: uid,
    category_id: reading.id,
    session_type: 'pomodoro',
    duration_minutes: 25,
    started_at: '2026-03-02T09:00:00.000Z',
    ended_at: '2026-03-02T09:25:00.000Z',
    is_manual: false,
    notes: null,
    cycle_id: null,
    ...values,
  });
  const select = () => user.client.from('focus_sessions').select(FOCUS_COLUMNS).eq('user_id', uid);

  before(async () => {
    reading = ok(
      await user.client.from('categories').select('*').eq('user_id', uid).eq('name', 'Reading').single(),
    );
  });

  test('timer and manual inserts are stored as sent and listed newest first', async () => {
    const timer = await user.client.from('focus_sessions').insert(
      session({
        session_type: 'timer',
        duration_minutes: 42.17,
        started_at: '2026-03-03T10:00:00.000Z',
        ended_at: '2026-03-03T10:42:10.200Z',
      }),
    );
    assert.equal(timer.error, null);
    assert.equal(timer.data, null);

    const manual = ok(
      await user.client
        .from('focus_sessions')
        .insert({
          user_id: uid,
          category_id: null,
          session_type: 'manual',
          duration_minutes: 90,
          started_at: '2026-03-04T14:00:00.000Z',
          ended_at: '2026-03-04T15:30:00.000Z',
          is_manual: true,
          notes: 'Library',
        })
        .select(FOCUS_COLUMNS)
        .single(),
    );
    assert.equal(manual.session_type, 'manual');
    assert.equal(manual.is_manual, true);
    assert.equal(manual.duration_minutes, 90);
    assert.equal(manual.notes, 'Library');
    assert.equal(manual.categories, null, 'no category embeds as null');
    assert.equal(Date.parse(manual.started_at), Date.parse('2026-03-04T14:00:00.000Z'));
    assert.match(manual.started_at, ISO_WITH_ZONE);

    // A cycle step stores seconds / 60 unrounded.
    ok(
      await user.client.from('focus_sessions').insert(
        session({
          session_type: 'cycle',
          duration_minutes: 100 / 60,
          started_at: '2026-03-01T08:00:00.000Z',
          ended_at: '2026-03-01T08:01:40.000Z',
        }),
      ),
    );

    const rows = ok(await select().order('started_at', { ascending: false }));
    assert.deepEqual(
      rows.map((r) => r.session_type),
      ['manual', 'timer', 'cycle'],
    );
    const [, timerRow, cycleRow] = rows;
    assert.equal(timerRow.duration_minutes, 42.17);
    assert.equal(timerRow.is_manual, false);
    assert.deepEqual(timerRow.categories, { name: 'Reading', color: reading.color });
    assert.ok(Math.abs(cycleRow.duration_minutes - 100 / 60) < 1e-9);
    assert.equal(Date.parse(timerRow.ended_at), Date.parse('2026-03-03T10:42:10.200Z'));
  });

  test('the started_at range includes both minute bounds', async () => {
    ok(
      await user.client
        .from('focus_sessions')
        .insert([
          session({ started_at: '2026-04-10T00:00:00.000Z', ended_at: '2026-04-10T00:25:00.000Z' }),
          session({ started_at: '2026-04-10T23:59:00.000Z', ended_at: '2026-04-11T00:24:00.000Z' }),
          session({ started_at: '2026-04-10T23:59:30.000Z', ended_at: '2026-04-11T00:24:30.000Z' }),
          session({ started_at: '2026-04-09T23:59:59.000Z', ended_at: '2026-04-10T00:24:59.000Z' }),
        ]),
    );
    const lower = '2026-04-10T00:00:00.000Z';
    const upper = '2026-04-10T23:59:00.000Z';
    const iso = (rows) => rows.map((r) => new Date(r.started_at).toISOString());
    // Every session of the user, newest first, whatever earlier tests stored.
    const all = iso(ok(await select().order('started_at', { ascending: false })));
    const cases = [
      {
        name: 'both bounds',
        gte: lower,
        lte: upper,
        want: ['2026-04-10T23:59:00.000Z', '2026-04-10T00:00:00.000Z'],
      },
      { name: 'lower bound only', gte: lower, want: all.filter((t) => t >= lower) },
      { name: 'upper bound only', lte: lower, want: all.filter((t) => t <= lower) },
    ];
    assert.deepEqual(cases[1].want.slice(-3), [
      '2026-04-10T23:59:30.000Z',
      '2026-04-10T23:59:00.000Z',
      lower,
    ]);
    assert.deepEqual(cases[2].want.slice(0, 2), [lower, '2026-04-09T23:59:59.000Z']);
    for (const c of cases) {
      let query = select();
      if (c.gte) query = query.gte('started_at', c.gte);
      if (c.lte) query = query.lte('started_at', c.lte);
      const rows = ok(await query.order('started_at', { ascending: false }), c.name);
      assert.deepEqual(iso(rows), c.want, c.name);
    }
  });

  test('delete by id and owner removes only that session', async () => {
    const before = ok(await select());
    const victim = before[0];
    const removed = await user.client.from('focus_sessions').delete().eq('id', victim.id).eq('user_id', uid);
    assert.equal(removed.error, null);
    const after = ok(await select());
    assert.equal(after.length, before.length - 1);
    assert.ok(!after.some((r) => r.id === victim.id));
  });

  test('sessions the table cannot hold are refused', async () => {
    const cases = [
      { session_type: 'nap' },
      { duration_minutes: 0 },
      { duration_minutes: -5 },
      { started_at: null },
      { category_id: randomUUID() },
    ];
    const count = ok(await select()).length;
    for (const values of cases) {
      const { error } = await user.client.from('focus_sessions').insert(session(values));
      assert.ok(error, `refused: ${JSON.stringify(values)}`);
    }
    assert.equal(ok(await select()).length, count);
  });
});
