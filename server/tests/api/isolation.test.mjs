// Two users on one server: the second user's token can read, change or delete none of the first user's
// rows, in any table or through any procedure, and cannot point rows of its own at the first user's.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ok, startServer } from './harness.mjs';

let server;
let ana; // owns the rows
let bob; // tries to reach them
const rows = {}; // Ana's row ids by table

before(async () => {
  server = await startServer();
  ana = await server.newUser({ displayName: 'Ana' });
  bob = await server.newUser({ displayName: 'Bob' });
  const a = ana.client;
  const uid = ana.user.id;

  rows.categories = ok(
    await a.from('categories').insert({ user_id: uid, name: 'Private', color: '#123456' }).select().single(),
  ).id;
  rows.weekly_tasks = ok(
    await a
      .from('weekly_tasks')
      .insert({
        user_id: uid,
        title: 'Secret plan',
        day_of_week: 1,
        position: 0,
        category_id: rows.categories,
        target_minutes: 50,
        start_time: null,
      })
      .select('id')
      .single(),
  ).id;
  rows.weekly_tasks_2 = ok(
    await a
      .from('weekly_tasks')
      .insert({
        user_id: uid,
        title: 'Second plan',
        day_of_week: 1,
        position: 1,
        category_id: rows.categories,
        target_minutes: 50,
        start_time: null,
      })
      .select('id')
      .single(),
  ).id;
  rows.weekly_task_completions = ok(
    await a
      .from('weekly_task_completions')
      .insert({
        user_id: uid,
        task_id: rows.weekly_tasks,
        title: 'Secret plan',
        category_id: rows.categories,
      })
      .select('id, completed_at')
      .single(),
  ).id;
  rows.daily_tasks = ok(
    await a.from('daily_tasks').insert({ user_id: uid, title: 'Diary' }).select('id').single(),
  ).id;
  rows.study_cycles = ok(
    await a.from('study_cycles').insert({ user_id: uid, name: 'Ana cycle' }).select().single(),
  ).id;
  ok(
    await a.from('study_cycle_items').insert([
      {
        cycle_id: rows.study_cycles,
        position: 0,
        label: 'A1',
        item_type: 'subject',
        duration_minutes: 30,
        color: '#FF3B30',
        category_id: rows.categories,
      },
      {
        cycle_id: rows.study_cycles,
        position: 1,
        label: 'A2',
        item_type: 'short_break',
        duration_minutes: 5,
        color: '#FFFFFF',
        category_id: null,
      },
    ]),
  );
  const items = ok(await a.from('study_cycle_items').select('id, label').eq('cycle_id', rows.study_cycles));
  rows.study_cycle_items = items.find((i) => i.label === 'A1').id;
  rows.study_cycle_items_2 = items.find((i) => i.label === 'A2').id;
  rows.focus_sessions = ok(
    await a
      .from('focus_sessions')
      .insert({
        user_id: uid,
        category_id: rows.categories,
        session_type: 'cycle',
        duration_minutes: 30,
        started_at: '2026-06-01T08:00:00.000Z',
        ended_at: '2026-06-01T08:30:00.000Z',
        is_manual: false,
        notes: 'private',
        cycle_id: rows.study_cycles,
      })
      .select('id')
      .single(),
  ).id;
  rows.profiles = uid;
});
after(async () => {
  await server?.stop();
});

// Every table, with an update that would be visible if it went through.
const TABLES = [
  { table: 'profiles', update: { display_name: 'Hacked' } },
  { table: 'categories', update: { name: 'Hacked' } },
  { table: 'weekly_tasks', update: { title: 'Hacked' } },
  { table: 'weekly_task_completions', update: { title: 'Hacked' } },
  { table: 'daily_tasks', update: { title: 'Hacked' } },
  { table: 'focus_sessions', update: { notes: 'Hacked' } },
  { table: 'study_cycles', update: { name: 'Hacked' } },
  { table: 'study_cycle_items', update: { label: 'Hacked' } },
];

/** Ana's row of a table as Ana reads it. */
async function anaRow(table) {
  return ok(await ana.client.from(table).select('*').eq('id', rows[table]).single(), `${table} as Ana`);
}

describe('another user', () => {
  test('sees none of the rows, even without an owner filter', async () => {
    for (const { table } of TABLES) {
      const all = ok(await bob.client.from(table).select('*'), table);
      const foreign = all.filter((r) => r.id === rows[table] || r.user_id === ana.user.id);
      assert.deepEqual(foreign, [], `${table}: none of Ana's rows`);
      const byId = await bob.client.from(table).select('*').eq('id', rows[table]).single();
      assert.ok(byId.error, `${table}: single read by id fails`);
    }
    const counted = await bob.client
      .from('focus_sessions')
      .select('*', { count: 'exact', head: true })
      .eq('category_id', rows.categories);
    assert.equal(counted.count ?? 0, 0);
    const embedded = ok(await bob.client.from('study_cycles').select('*, study_cycle_items(*)'));
    assert.ok(embedded.every((c) => c.user_id === bob.user.id));
  });

  test('changes none of the rows', async () => {
    for (const { table, update } of TABLES) {
      const before = await anaRow(table);
      const result = await bob.client.from(table).update(update).eq('id', rows[table]).select('*');
      assert.ok(result.error || result.data.length === 0, `${table}: nothing updated`);
      assert.deepEqual(await anaRow(table), before, `${table}: unchanged`);
    }
  });

  test('deletes none of the rows', async () => {
    for (const { table } of TABLES) {
      const result = await bob.client.from(table).delete().eq('id', rows[table]).select('id');
      assert.ok(result.error || result.data.length === 0, `${table}: nothing deleted`);
      await anaRow(table);
    }
    // Deletes aimed at all of Ana's rows at once reach none of them.
    const sweeps = [
      ['weekly_tasks', 'user_id', ana.user.id],
      ['daily_tasks', 'user_id', ana.user.id],
      ['focus_sessions', 'user_id', ana.user.id],
      ['study_cycles', 'user_id', ana.user.id],
      ['study_cycle_items', 'cycle_id', rows.study_cycles],
    ];
    for (const [table, column, value] of sweeps) {
      const result = await bob.client.from(table).delete().eq(column, value).select('id');
      assert.ok(result.error || result.data.length === 0, `${table}: nothing deleted by ${column}`);
      await anaRow(table);
    }
  });

  test("cannot write rows in the first user's name or pointing at the first user's rows", async () => {
    const bobId = bob.user.id;
    const anaId = ana.user.id;
    const bobCycle = ok(
      await bob.client.from('study_cycles').insert({ user_id: bobId, name: 'Bob cycle' }).select().single(),
    );
    const bobTask = ok(
      await bob.client
        .from('weekly_tasks')
        .insert({
          user_id: bobId,
          title: 'Bob task',
          day_of_week: 2,
          position: 0,
          target_minutes: 30,
        })
        .select('id')
        .single(),
    );
    const bobItem = {
      cycle_id: bobCycle.id,
      position: 0,
      label: 'B1',
      item_type: 'short_break',
      duration_minutes: 5,
      color: '#FFFFFF',
      category_id: null,
    };
    ok(await bob.client.from('study_cycle_items').insert(bobItem));
    const bobItemId = ok(
      await bob.client.from('study_cycle_items').select('id').eq('cycle_id', bobCycle.id).single(),
    ).id;
    const session = {
      category_id: null,
      session_type: 'timer',
      duration_minutes: 5,
      started_at: '2026-06-02T08:00:00.000Z',
      ended_at: '2026-06-02T08:05:00.000Z',
    };

    const attempts = {
      'a category owned by the first user': () =>
        bob.client.from('categories').insert({ user_id: anaId, name: 'Planted', color: '#000000' }),
      'an activity owned by the first user': () =>
        bob.client
          .from('weekly_tasks')
          .insert({ user_id: anaId, title: 'Planted', day_of_week: 1, target_minutes: 5 }),
      'a daily task owned by the first user': () =>
        bob.client.from('daily_tasks').insert({ user_id: anaId, title: 'Planted' }),
      'a session owned by the first user': () =>
        bob.client.from('focus_sessions').insert({ ...session, user_id: anaId }),
      'a completion owned by the first user': () =>
        bob.client.from('weekly_task_completions').insert({ user_id: anaId, title: 'Planted' }),
      'a cycle owned by the first user': () =>
        bob.client.from('study_cycles').insert({ user_id: anaId, name: 'Planted' }),
      "an activity with the first user's category": () =>
        bob.client.from('weekly_tasks').insert({
          user_id: bobId,
          title: 'Borrow',
          day_of_week: 1,
          target_minutes: 5,
          category_id: rows.categories,
        }),
      "a session with the first user's category": () =>
        bob.client
          .from('focus_sessions')
          .insert({ ...session, user_id: bobId, category_id: rows.categories }),
      "a session with the first user's cycle": () =>
        bob.client.from('focus_sessions').insert({ ...session, user_id: bobId, cycle_id: rows.study_cycles }),
      "a completion of the first user's activity": () =>
        bob.client
          .from('weekly_task_completions')
          .insert({ user_id: bobId, task_id: rows.weekly_tasks, title: 'Borrow' }),
      "a completion with the first user's category": () =>
        bob.client
          .from('weekly_task_completions')
          .insert({ user_id: bobId, title: 'Borrow', category_id: rows.categories }),
      "a step in the first user's cycle": () =>
        bob.client.from('study_cycle_items').insert({ ...bobItem, cycle_id: rows.study_cycles }),
      "a step with the first user's category": () =>
        bob.client
          .from('study_cycle_items')
          .insert({ ...bobItem, item_type: 'subject', category_id: rows.categories }),
      "moving an own step into the first user's cycle": async () => {
        const r = await bob.client
          .from('study_cycle_items')
          .update({ cycle_id: rows.study_cycles })
          .eq('id', bobItemId)
          .select('id');
        return r.error ? r : { error: r.data.length ? null : 'no row', data: r.data };
      },
      'handing an own activity to the first user': async () => {
        const r = await bob.client
          .from('weekly_tasks')
          .update({ user_id: anaId })
          .eq('id', bobTask.id)
          .select('id');
        return r.error ? r : { error: r.data.length ? null : 'no row', data: r.data };
      },
      "pointing an own activity at the first user's category": async () => {
        const r = await bob.client
          .from('weekly_tasks')
          .update({ category_id: rows.categories })
          .eq('id', bobTask.id)
          .select('id');
        return r.error ? r : { error: r.data.length ? null : 'no row', data: r.data };
      },
    };
    for (const [name, attempt] of Object.entries(attempts)) {
      const { error } = await attempt();
      assert.ok(error, `refused: ${name}`);
    }

    // Nothing arrived on Ana's side.
    const anaCategories = ok(await ana.client.from('categories').select('name').eq('user_id', anaId));
    assert.ok(!anaCategories.some((c) => c.name === 'Planted'));
    const anaItems = ok(
      await ana.client.from('study_cycle_items').select('label').eq('cycle_id', rows.study_cycles),
    );
    assert.deepEqual(anaItems.map((i) => i.label).sort(), ['A1', 'A2']);
    const anaTasks = ok(await ana.client.from('weekly_tasks').select('title').eq('user_id', anaId));
    assert.deepEqual(anaTasks.map((t) => t.title).sort(), ['Second plan', 'Secret plan']);
  });

  test("cannot reorder or move the first user's rows through the procedures", async () => {
    const layout = async () => {
      const tasks = ok(
        await ana.client.from('weekly_tasks').select('id, day_of_week, position').eq('user_id', ana.user.id),
      );
      const items = ok(
        await ana.client.from('study_cycle_items').select('id, position').eq('cycle_id', rows.study_cycles),
      );
      return JSON.stringify([
        tasks.sort((x, y) => x.id.localeCompare(y.id)),
        items.sort((x, y) => x.id.localeCompare(y.id)),
      ]);
    };
    const start = await layout();
    const calls = {
      reorder_weekly_activities: {
        p_day_of_week: 1,
        p_activity_ids: [rows.weekly_tasks_2, rows.weekly_tasks],
      },
      move_weekly_activity: {
        p_activity_id: rows.weekly_tasks,
        p_source_day: 1,
        p_destination_day: 3,
        p_source_activity_ids: [rows.weekly_tasks_2],
        p_destination_activity_ids: [rows.weekly_tasks],
      },
      reorder_study_cycle_items: {
        p_cycle_id: rows.study_cycles,
        p_item_ids: [rows.study_cycle_items_2, rows.study_cycle_items],
      },
    };
    for (const [name, args] of Object.entries(calls)) {
      const { error } = await bob.client.rpc(name, args);
      assert.ok(error, `${name} refused`);
      assert.equal(await layout(), start, `${name}: nothing changed`);
    }
    // The same calls work for their owner, so the refusals above are about ownership.
    for (const [name, args] of Object.entries(calls)) {
      ok(await ana.client.rpc(name, args), `${name} as the owner`);
    }
    assert.notEqual(await layout(), start);
  });
});

describe('without a signed-in user', () => {
  test('the anonymous key reads nothing, writes nothing and calls no procedure', async () => {
    const anonymous = server.client();
    for (const { table } of TABLES) {
      const read = await anonymous.from(table).select('*');
      assert.ok(read.error || read.data.length === 0, `${table}: no rows`);
    }
    const write = await anonymous.from('daily_tasks').insert({ user_id: ana.user.id, title: 'Anonymous' });
    assert.ok(write.error);
    const update = await anonymous
      .from('daily_tasks')
      .update({ title: 'Anonymous' })
      .eq('id', rows.daily_tasks)
      .select('id');
    assert.ok(update.error || update.data.length === 0);
    for (const name of [
      'ensure_my_user_bootstrap',
      'reorder_weekly_activities',
      'reorder_study_cycle_items',
      'update_study_cycle',
    ]) {
      const { error } = await anonymous.rpc(name, name === 'ensure_my_user_bootstrap' ? undefined : {});
      assert.ok(error, `${name} refused`);
    }
    assert.equal((await anaRow('daily_tasks')).title, 'Diary');
  });
});
