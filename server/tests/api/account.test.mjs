// The account bootstrap, the profile and the categories, as the application reads and writes them.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ok, startServer } from './harness.mjs';

const PROFILE_COLUMNS = 'id, display_name, daily_target_minutes, goal_config, has_avatar, avatar_version';
const STARTERS = ['Deep Work', 'Reading', 'Studying'];

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.stop();
});

async function readProfile(client, userId) {
  return client.from('profiles').select(PROFILE_COLUMNS).eq('id', userId).single();
}

async function listCategories(client, userId) {
  return ok(
    await client
      .from('categories')
      .select('*')
      .eq('user_id', userId)
      .order('created_at', { ascending: true }),
    'category list',
  );
}

describe('account bootstrap', () => {
  test('creates the profile and the starter categories, and a second call changes nothing', async () => {
    const ana = await server.newUser({ displayName: '  Ana  ', bootstrap: false });

    const before = await readProfile(ana.client, ana.user.id);
    assert.ok(before.error, 'no profile exists before the bootstrap');
    assert.equal(before.error.code, 'PGRST116');
    assert.equal(before.status, 406);

    ok(await ana.client.rpc('ensure_my_user_bootstrap'), 'bootstrap');
    const profile = ok(await readProfile(ana.client, ana.user.id), 'profile');
    assert.deepEqual(profile, {
      id: ana.user.id,
      display_name: 'Ana',
      daily_target_minutes: null,
      goal_config: null,
      has_avatar: false,
      avatar_version: 0,
    });

    const first = await listCategories(ana.client, ana.user.id);
    assert.deepEqual(
      first.map((c) => c.name),
      STARTERS,
    );
    for (const category of first) {
      assert.equal(category.user_id, ana.user.id);
      assert.match(category.color, /^#[0-9A-Fa-f]{6}$/);
      assert.equal(typeof category.starter_key, 'string');
      assert.notEqual(category.starter_key, '');
      assert.equal(typeof category.id, 'string');
      assert.ok(!Number.isNaN(Date.parse(category.created_at)));
    }

    ok(await ana.client.rpc('ensure_my_user_bootstrap'), 'second bootstrap');
    assert.deepEqual(await listCategories(ana.client, ana.user.id), first);
    assert.deepEqual(ok(await readProfile(ana.client, ana.user.id)), profile);
  });

  test('concurrent first calls create one profile and one set of starters', async () => {
    const bob = await server.newUser({ bootstrap: false });
    const results = await Promise.all(
      Array.from({ length: 4 }, () => bob.client.rpc('ensure_my_user_bootstrap')),
    );
    for (const result of results) assert.equal(result.error, null);
    const names = (await listCategories(bob.client, bob.user.id)).map((c) => c.name);
    assert.deepEqual(names, STARTERS);
    const profile = ok(await readProfile(bob.client, bob.user.id));
    assert.equal(profile.display_name, null, 'no display name was given at sign-up');
  });

  test('is refused without a signed-in user', async () => {
    const anonymous = server.client();
    const { error } = await anonymous.rpc('ensure_my_user_bootstrap');
    assert.ok(error);
  });
});

describe('profiles', () => {
  let user;
  before(async () => {
    user = await server.newUser({ displayName: 'Carla' });
  });

  test('the goal update returns the profile with the stored goal', async () => {
    const goal = {
      mode: 'fixed',
      fixedMinutes: 90,
      weeklyMinutes: { 0: 0, 1: 120, 2: 120, 3: 120, 4: 120, 5: 60, 6: 0 },
    };
    const updated = ok(
      await user.client
        .from('profiles')
        .update({ goal_config: goal, daily_target_minutes: 90 })
        .eq('id', user.user.id)
        .select(PROFILE_COLUMNS)
        .single(),
      'goal update',
    );
    assert.deepEqual(updated.goal_config, {
      mode: 'fixed',
      fixedMinutes: 90,
      weeklyMinutes: { 0: 0, 1: 120, 2: 120, 3: 120, 4: 120, 5: 60, 6: 0 },
    });
    assert.equal(updated.daily_target_minutes, 90);
    assert.equal(updated.display_name, 'Carla');
    assert.deepEqual(ok(await readProfile(user.client, user.user.id)), updated);

    // A flexible goal leaves the fixed copy alone.
    const flexible = ok(
      await user.client
        .from('profiles')
        .update({ goal_config: { ...goal, mode: 'flexible' } })
        .eq('id', user.user.id)
        .select(PROFILE_COLUMNS)
        .single(),
    );
    assert.equal(flexible.goal_config.mode, 'flexible');
    assert.equal(flexible.daily_target_minutes, 90);
  });

  test('users can neither insert nor delete their profile', async () => {
    const insert = await user.client.from('profiles').insert({ id: user.user.id });
    assert.ok(insert.error, 'insert refused');
    const remove = await user.client.from('profiles').delete().eq('id', user.user.id).select('id');
    assert.ok(remove.error || remove.data.length === 0, 'delete refused');
    assert.equal(ok(await readProfile(user.client, user.user.id)).id, user.user.id);
  });

  test('values outside the allowed range are refused', async () => {
    for (const values of [{ daily_target_minutes: -1 }, { avatar_version: -1 }]) {
      const { error } = await user.client.from('profiles').update(values).eq('id', user.user.id);
      assert.ok(error, `refused: ${JSON.stringify(values)}`);
    }
  });
});

describe('categories', () => {
  let user;
  before(async () => {
    user = await server.newUser();
  });

  async function addCategory(name, color = '#6B6B6B') {
    return user.client.from('categories').insert({ user_id: user.user.id, name, color }).select().single();
  }

  async function usageCounts(categoryId) {
    const owned = ['weekly_tasks', 'focus_sessions', 'weekly_task_completions'].map((table) =>
      user.client
        .from(table)
        .select('*', { count: 'exact', head: true })
        .eq('user_id', user.user.id)
        .eq('category_id', categoryId),
    );
    const items = user.client
      .from('study_cycle_items')
      .select('*', { count: 'exact', head: true })
      .eq('category_id', categoryId);
    const results = await Promise.all([...owned, items]);
    return results.map((r) => {
      assert.equal(r.error, null);
      assert.equal(r.data, null, 'a head request returns no rows');
      return r.count;
    });
  }

  async function deleteCategory(id) {
    return user.client.from('categories').delete().eq('id', id).eq('user_id', user.user.id).select('id');
  }

  test('a new category is returned with its generated columns and listed after the starters', async () => {
    const row = ok(await addCategory('Languages'), 'insert');
    assert.equal(row.name, 'Languages');
    assert.equal(row.color, '#6B6B6B');
    assert.equal(row.user_id, user.user.id);
    assert.equal(row.starter_key, null);
    assert.match(row.id, /^[0-9a-f-]{36}$/);
    assert.ok(!Number.isNaN(Date.parse(row.created_at)));

    const names = (await listCategories(user.client, user.user.id)).map((c) => c.name);
    assert.deepEqual(names, [...STARTERS, 'Languages']);
  });

  test('names already taken (trimmed, any case) and malformed colours are refused', async () => {
    const cases = [
      { name: 'languages', color: '#6B6B6B' },
      { name: ' READING ', color: '#6B6B6B' },
      { name: 'Blue', color: '#FFF' },
      { name: 'Red', color: 'red' },
      { name: 'Green', color: '#12345G' },
      { name: '   ', color: '#6B6B6B' },
    ];
    const countBefore = (await listCategories(user.client, user.user.id)).length;
    for (const { name, color } of cases) {
      const { error } = await addCategory(name, color);
      assert.ok(error, `refused: ${JSON.stringify({ name, color })}`);
    }
    assert.equal((await listCategories(user.client, user.user.id)).length, countBefore);
  });

  test('an unused category counts 0 everywhere and its delete returns its id', async () => {
    const row = ok(await addCategory('Scratch'));
    assert.deepEqual(await usageCounts(row.id), [0, 0, 0, 0]);
    assert.deepEqual(ok(await deleteCategory(row.id)), [{ id: row.id }]);
    const ids = (await listCategories(user.client, user.user.id)).map((c) => c.id);
    assert.ok(!ids.includes(row.id));
  });

  test('each kind of use is counted', async () => {
    const category = ok(await addCategory('Counted'));
    const uid = user.user.id;
    ok(
      await user.client.from('weekly_tasks').insert({
        user_id: uid,
        title: 'Essay',
        day_of_week: 2,
        position: 0,
        category_id: category.id,
        target_minutes: 50,
        start_time: null,
      }),
    );
    ok(
      await user.client.from('focus_sessions').insert({
        user_id: uid,
        category_id: category.id,
        session_type: 'pomodoro',
        duration_minutes: 25,
        started_at: '2026-03-02T09:00:00.000Z',
        ended_at: '2026-03-02T09:25:00.000Z',
        is_manual: false,
        notes: null,
        cycle_id: null,
      }),
    );
    ok(
      await user.client.from('weekly_task_completions').insert({
        user_id: uid,
        task_id: null,
        title: 'Essay',
        category_id: category.id,
      }),
    );
    const cycle = ok(
      await user.client.from('study_cycles').insert({ user_id: uid, name: 'Exam' }).select().single(),
    );
    ok(
      await user.client
        .from('study_cycle_items')
        .insert([
          {
            cycle_id: cycle.id,
            position: 0,
            label: 'Maths',
            item_type: 'subject',
            duration_minutes: 50,
            color: '#FF3B30',
            category_id: category.id,
          },
        ]),
    );
    assert.deepEqual(await usageCounts(category.id), [1, 1, 1, 1]);
  });

  test('a category named by a single completion row cannot be deleted', async () => {
    const category = ok(await addCategory('Logged'));
    const uid = user.user.id;
    const task = ok(
      await user.client
        .from('weekly_tasks')
        .insert({
          user_id: uid,
          title: 'Read',
          day_of_week: 4,
          position: 0,
          category_id: category.id,
          target_minutes: 30,
          start_time: null,
        })
        .select('id')
        .single(),
    );
    ok(
      await user.client.from('weekly_task_completions').insert({
        user_id: uid,
        task_id: task.id,
        title: 'Read',
        category_id: category.id,
      }),
    );
    // The activity goes; its completion row stays and still names the category.
    assert.deepEqual(
      ok(await user.client.from('weekly_tasks').delete().eq('id', task.id).eq('user_id', uid).select('id')),
      [{ id: task.id }],
    );
    assert.deepEqual(await usageCounts(category.id), [0, 0, 1, 0]);

    const result = await deleteCategory(category.id);
    assert.ok(result.error || !result.data.some((r) => r.id === category.id), 'not deleted');
    assert.ok((await listCategories(user.client, uid)).some((c) => c.id === category.id));
  });

  test('starter categories are never deleted, even when unused', async () => {
    const starters = (await listCategories(user.client, user.user.id)).filter((c) => c.starter_key);
    assert.equal(starters.length, 3);
    const result = await deleteCategory(starters[0].id);
    assert.ok(result.error || result.data.length === 0);
    assert.equal((await listCategories(user.client, user.user.id)).filter((c) => c.starter_key).length, 3);
  });

  test('a user cannot create a starter category', async () => {
    const { error } = await user.client
      .from('categories')
      .insert({ user_id: user.user.id, name: 'Fake starter', color: '#000000', starter_key: 'fake' });
    assert.ok(error);
  });
});
