// Weekly activities, their completion log, and the two procedures that reorder and move them.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { ok, startServer } from './harness.mjs';

const WEEKLY_COLUMNS =
  'id, title, day_of_week, position, is_completed, category_id, target_minutes, start_time, categories(name, color)';

let server;
let user;
let uid;
let reading; // a starter category of the user

before(async () => {
  server = await startServer();
  user = await server.newUser();
  uid = user.user.id;
  const categories = ok(
    await user.client
      .from('categories')
      .select('*')
      .eq('user_id', uid)
      .order('created_at', { ascending: true }),
  );
  reading = categories.find((c) => c.name === 'Reading');
});
after(async () => {
  await server?.stop();
});

async function addActivity(values, columns = WEEKLY_COLUMNS) {
  return user.client
    .from('weekly_tasks')
    .insert({
      user_id: uid,
      position: 0,
      category_id: reading.id,
      target_minutes: 50,
      start_time: null,
      ...values,
    })
    .select(columns)
    .single();
}

async function listActivities() {
  return ok(
    await user.client
      .from('weekly_tasks')
      .select(WEEKLY_COLUMNS)
      .eq('user_id', uid)
      .order('day_of_week', { ascending: true })
      .order('position', { ascending: true })
      .order('created_at', { ascending: true }),
    'activity list',
  );
}

/** "title@day:position" for the given days, in list order. */
async function layout(...days) {
  const rows = ok(
    await user.client
      .from('weekly_tasks')
      .select('title, day_of_week, position')
      .eq('user_id', uid)
      .in('day_of_week', days)
      .order('day_of_week', { ascending: true })
      .order('position', { ascending: true })
      .order('created_at', { ascending: true }),
    'activity layout',
  );
  return rows.map((a) => `${a.title}@${a.day_of_week}:${a.position}`);
}

describe('weekly activities', () => {
  test('an inserted activity comes back with its category embedded, and a stored time as hh:mm:ss', async () => {
    const timed = ok(await addActivity({ title: 'Morning read', day_of_week: 6, start_time: '09:30' }));
    assert.equal(timed.title, 'Morning read');
    assert.equal(timed.day_of_week, 6);
    assert.equal(timed.position, 0);
    assert.equal(timed.is_completed, false);
    assert.equal(timed.category_id, reading.id);
    assert.equal(timed.target_minutes, 50);
    assert.equal(timed.start_time, '09:30:00');
    assert.equal(timed.start_time.slice(0, 5), '09:30');
    assert.deepEqual(timed.categories, { name: 'Reading', color: reading.color });

    const untimed = ok(
      await addActivity({ title: 'No category', day_of_week: 6, position: 1, category_id: null }),
    );
    assert.equal(untimed.start_time, null);
    assert.equal(untimed.categories, null, 'no category embeds as null');

    const listed = (await listActivities()).filter((a) => a.day_of_week === 6);
    assert.deepEqual(listed, [timed, untimed]);
  });

  test('the list is ordered by day, position, then creation', async () => {
    ok(await addActivity({ title: 'Fri second', day_of_week: 5, position: 1 }, 'id'));
    ok(await addActivity({ title: 'Mon', day_of_week: 1, position: 0 }, 'id'));
    ok(await addActivity({ title: 'Fri first', day_of_week: 5, position: 0 }, 'id'));
    ok(await addActivity({ title: 'Fri second, later', day_of_week: 5, position: 1 }, 'id'));
    assert.deepEqual(await layout(1, 5), [
      'Mon@1:0',
      'Fri first@5:0',
      'Fri second@5:1',
      'Fri second, later@5:1',
    ]);
  });

  test('an edit returns the stored activity with the new category embedded', async () => {
    const activity = ok(await addActivity({ title: 'Draft', day_of_week: 7 }));
    const deepWork = ok(
      await user.client.from('categories').select('*').eq('user_id', uid).eq('name', 'Deep Work').single(),
    );
    const edited = ok(
      await user.client
        .from('weekly_tasks')
        .update({
          title: 'Final',
          day_of_week: 7,
          position: 3,
          category_id: deepWork.id,
          target_minutes: 600,
          start_time: '18:05',
        })
        .eq('id', activity.id)
        .eq('user_id', uid)
        .select(WEEKLY_COLUMNS)
        .single(),
    );
    assert.deepEqual(edited, {
      ...activity,
      title: 'Final',
      position: 3,
      category_id: deepWork.id,
      target_minutes: 600,
      start_time: '18:05:00',
      categories: { name: 'Deep Work', color: deepWork.color },
    });
  });

  test('completion and the week reset', async () => {
    const a = ok(await addActivity({ title: 'Gym', day_of_week: 2 }, 'id'));
    const b = ok(await addActivity({ title: 'Swim', day_of_week: 2, position: 1 }, 'id'));
    const done = await user.client
      .from('weekly_tasks')
      .update({ is_completed: true })
      .eq('id', a.id)
      .eq('user_id', uid);
    assert.equal(done.error, null);
    assert.equal(done.data, null, 'no row asked for, none returned');
    const flags = async () =>
      ok(await user.client.from('weekly_tasks').select('id, is_completed').eq('user_id', uid));
    let list = await flags();
    assert.equal(list.find((x) => x.id === a.id).is_completed, true);
    assert.equal(list.find((x) => x.id === b.id).is_completed, false);

    const reset = await user.client
      .from('weekly_tasks')
      .update({ is_completed: false })
      .eq('user_id', uid)
      .eq('is_completed', true);
    assert.equal(reset.error, null);
    list = await flags();
    assert.ok(list.every((x) => x.is_completed === false));
  });

  test('values outside the allowed ranges are refused and nothing is stored', async () => {
    const cases = [
      { day_of_week: 0 },
      { day_of_week: 8 },
      { target_minutes: 0 },
      { target_minutes: 601 },
      { position: -1 },
      { title: '' },
      { start_time: '25:00' },
    ];
    const count = async () =>
      (await user.client.from('weekly_tasks').select('*', { count: 'exact', head: true }).eq('user_id', uid))
        .count;
    const countBefore = await count();
    for (const values of cases) {
      const { error } = await addActivity({ title: 'Bad', day_of_week: 3, ...values });
      assert.ok(error, `refused: ${JSON.stringify(values)}`);
    }
    assert.equal(await count(), countBefore);
  });
});

describe('completion log', () => {
  test('rows outlive their activity, keep their copies and are listed by completion time', async () => {
    const since = new Date(Date.now() - 60_000).toISOString();
    const activity = ok(await addActivity({ title: 'Piano', day_of_week: 3 }, 'id, title'));
    const insert = await user.client
      .from('weekly_task_completions')
      .insert({ user_id: uid, task_id: activity.id, title: activity.title, category_id: reading.id });
    assert.equal(insert.error, null);
    assert.equal(insert.data, null);

    const removed = ok(
      await user.client.from('weekly_tasks').delete().eq('id', activity.id).eq('user_id', uid).select('id'),
    );
    assert.deepEqual(removed, [{ id: activity.id }]);

    const log = ok(
      await user.client
        .from('weekly_task_completions')
        .select('id, title, category_id, completed_at')
        .eq('user_id', uid)
        .gte('completed_at', since)
        .order('completed_at', { ascending: true }),
    );
    const row = log.find((r) => r.title === 'Piano');
    assert.ok(row, 'the completion row stays');
    assert.equal(row.category_id, reading.id);
    assert.match(row.completed_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$/);

    const future = ok(
      await user.client
        .from('weekly_task_completions')
        .select('id')
        .eq('user_id', uid)
        .gte('completed_at', new Date(Date.now() + 3_600_000).toISOString()),
    );
    assert.deepEqual(future, []);
  });

  test('deleting an activity that is already gone returns no id', async () => {
    const activity = ok(await addActivity({ title: 'Once', day_of_week: 3, position: 5 }, 'id'));
    ok(await user.client.from('weekly_tasks').delete().eq('id', activity.id).eq('user_id', uid).select('id'));
    const again = ok(
      await user.client.from('weekly_tasks').delete().eq('id', activity.id).eq('user_id', uid).select('id'),
    );
    assert.deepEqual(again, []);
  });
});

describe('reorder_weekly_activities', () => {
  let ids; // the day's activities A, B, C at positions 0, 1, 2
  const DAY = 4;

  before(async () => {
    ids = [];
    for (const [position, title] of ['A', 'B', 'C'].entries()) {
      ids.push(ok(await addActivity({ title, day_of_week: DAY, position }, 'id')).id);
    }
  });

  test('gives each listed activity its index as position', async () => {
    const [a, b, c] = ids;
    ok(await user.client.rpc('reorder_weekly_activities', { p_day_of_week: DAY, p_activity_ids: [c, a, b] }));
    assert.deepEqual(await layout(DAY), ['C@4:0', 'A@4:1', 'B@4:2']);
    ok(await user.client.rpc('reorder_weekly_activities', { p_day_of_week: DAY, p_activity_ids: [a, b, c] }));
    assert.deepEqual(await layout(DAY), ['A@4:0', 'B@4:1', 'C@4:2']);
  });

  test("refuses any list that is not exactly the day's activities, changing nothing", async () => {
    const [a, b, c] = ids;
    const other = ok(await addActivity({ title: 'Elsewhere', day_of_week: 1, position: 9 }, 'id')).id;
    const cases = {
      'a missing activity': { p_day_of_week: DAY, p_activity_ids: [c, b] },
      'a repeated activity': { p_day_of_week: DAY, p_activity_ids: [c, b, a, a] },
      'a repeat in place of one': { p_day_of_week: DAY, p_activity_ids: [c, c, a] },
      'an activity of another day': { p_day_of_week: DAY, p_activity_ids: [c, b, a, other] },
      'an unknown id': { p_day_of_week: DAY, p_activity_ids: [c, b, a, randomUUID()] },
      'an empty list': { p_day_of_week: DAY, p_activity_ids: [] },
      'day 0': { p_day_of_week: 0, p_activity_ids: [c, b, a] },
      'day 8': { p_day_of_week: 8, p_activity_ids: [c, b, a] },
      'the wrong day': { p_day_of_week: 2, p_activity_ids: [c, b, a] },
    };
    for (const [name, args] of Object.entries(cases)) {
      const { error } = await user.client.rpc('reorder_weekly_activities', args);
      assert.ok(error, `refused: ${name}`);
      assert.deepEqual(await layout(DAY), ['A@4:0', 'B@4:1', 'C@4:2'], `unchanged after ${name}`);
    }
  });
});

describe('move_weekly_activity', () => {
  // Day 2 ("source") holds P, Q, R; day 7 ("destination") starts with X.
  const SRC = 2;
  const DST = 7;
  let p;
  let q;
  let r;
  let x;

  before(async () => {
    // Days used by earlier tests are cleared so the layouts below are exact.
    for (const day of [SRC, DST]) {
      ok(await user.client.from('weekly_tasks').delete().eq('user_id', uid).eq('day_of_week', day));
    }
    p = ok(await addActivity({ title: 'P', day_of_week: SRC, position: 0 }, 'id')).id;
    q = ok(await addActivity({ title: 'Q', day_of_week: SRC, position: 1 }, 'id')).id;
    r = ok(await addActivity({ title: 'R', day_of_week: SRC, position: 2 }, 'id')).id;
    x = ok(await addActivity({ title: 'X', day_of_week: DST, position: 0 }, 'id')).id;
  });

  const move = (args) => user.client.rpc('move_weekly_activity', args);

  test('refuses lists that do not match both days, changing nothing', async () => {
    const start = ['P@2:0', 'Q@2:1', 'R@2:2', 'X@7:0'];
    const base = {
      p_activity_id: q,
      p_source_day: SRC,
      p_destination_day: DST,
      p_source_activity_ids: [p, r],
      p_destination_activity_ids: [q, x],
    };
    const cases = {
      'the source still lists the moved one': { p_source_activity_ids: [p, q, r] },
      'the destination lacks the moved one': { p_destination_activity_ids: [x] },
      'the source misses an activity': { p_source_activity_ids: [p] },
      'the destination misses an activity': { p_destination_activity_ids: [q] },
      'a repeated id': { p_destination_activity_ids: [q, x, x] },
      'an unknown id': { p_source_activity_ids: [p, r, randomUUID()] },
      'the same day twice': { p_destination_day: SRC, p_destination_activity_ids: [p, q, r] },
      'an activity that is not on the source day': {
        p_activity_id: x,
        p_source_activity_ids: [p, q, r],
        p_destination_activity_ids: [x],
      },
      'an unknown activity': { p_activity_id: randomUUID() },
      'a day out of range': { p_destination_day: 9 },
    };
    for (const [name, change] of Object.entries(cases)) {
      const { error } = await move({ ...base, ...change });
      assert.ok(error, `refused: ${name}`);
      assert.deepEqual(await layout(SRC, DST), start, `unchanged after ${name}`);
    }
  });

  test('moves the activity and renumbers both days', async () => {
    ok(
      await move({
        p_activity_id: q,
        p_source_day: SRC,
        p_destination_day: DST,
        p_source_activity_ids: [r, p],
        p_destination_activity_ids: [q, x],
      }),
      'move',
    );
    assert.deepEqual(await layout(SRC, DST), ['R@2:0', 'P@2:1', 'Q@7:0', 'X@7:1']);

    // Moving it again from its old day is refused: the lists no longer match the stored days.
    const stale = await move({
      p_activity_id: q,
      p_source_day: SRC,
      p_destination_day: DST,
      p_source_activity_ids: [r, p],
      p_destination_activity_ids: [q, x],
    });
    assert.ok(stale.error);
    assert.deepEqual(await layout(SRC, DST), ['R@2:0', 'P@2:1', 'Q@7:0', 'X@7:1']);

    // Emptying the source day: its list is empty.
    ok(
      await move({
        p_activity_id: p,
        p_source_day: SRC,
        p_destination_day: DST,
        p_source_activity_ids: [r],
        p_destination_activity_ids: [q, p, x],
      }),
      'second move',
    );
    ok(
      await move({
        p_activity_id: r,
        p_source_day: SRC,
        p_destination_day: DST,
        p_source_activity_ids: [],
        p_destination_activity_ids: [q, p, x, r],
      }),
      'move of the last activity',
    );
    assert.deepEqual(await layout(SRC, DST), ['Q@7:0', 'P@7:1', 'X@7:2', 'R@7:3']);
  });
});
