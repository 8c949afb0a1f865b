// Importing a data export (begin_data_import, stage_data_import_part, commit_data_import): a file
// staged in parts lands in another account with its links intact, a damaged or newer file changes
// nothing, and ids in a file never reach another user's rows.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ok, startServer } from './harness.mjs';

let server;
let ana;

before(async () => {
  server = await startServer();
  ana = await server.newUser({ displayName: 'Ana' });
  await seed(ana);
});
after(async () => {
  await server?.stop();
});

async function seed(user) {
  const id = user.user.id;
  const c = user.client;
  const categories = ok(await c.from('categories').select('*').eq('user_id', id));
  const reading = categories.find((k) => k.starter_key === 'reading');
  const maths = ok(await c.from('categories').insert({ user_id: id, name: 'a,"Maths"', color: '#123456' }).select().single());
  const cycle = ok(await c.from('study_cycles').insert({ user_id: id, name: 'Exam week' }).select().single());
  ok(
    await c.from('study_cycle_items').insert([
      { cycle_id: cycle.id, position: 0, label: 'Algebra', item_type: 'subject', duration_minutes: 40, color: '#FF3B30', category_id: maths.id },
      { cycle_id: cycle.id, position: 1, label: 'Rest', item_type: 'short_break', duration_minutes: 5, color: '#FFFFFF', category_id: null },
    ]),
  );
  const activity = ok(
    await c
      .from('weekly_tasks')
      .insert({ user_id: id, title: 'Read', day_of_week: 2, position: 0, category_id: reading.id, target_minutes: 45, start_time: '09:30' })
      .select()
      .single(),
  );
  ok(await c.from('weekly_task_completions').insert({ user_id: id, task_id: activity.id, title: 'Read', category_id: reading.id }));
  ok(await c.from('daily_tasks').insert({ user_id: id, title: 'Buy ink' }));
  ok(
    await c.from('focus_sessions').insert([
      { user_id: id, category_id: reading.id, session_type: 'pomodoro', duration_minutes: 25, started_at: '2026-03-02T09:00:00Z', ended_at: '2026-03-02T09:25:00Z', is_manual: false, notes: null, cycle_id: null },
      { user_id: id, category_id: maths.id, session_type: 'cycle', duration_minutes: 39.75, started_at: '2026-03-03T14:00:00Z', ended_at: '2026-03-03T14:40:00Z', is_manual: false, notes: null, cycle_id: cycle.id },
      { user_id: id, category_id: null, session_type: 'manual', duration_minutes: 60, started_at: '2026-03-04T00:00:00Z', ended_at: '2026-03-04T01:00:00Z', is_manual: true, notes: '=SUM(A1)', cycle_id: null },
    ]),
  );
  ok(await c.from('profiles').update({ goal_config: { mode: 'fixed', fixedMinutes: 90, weeklyMinutes: {} }, daily_target_minutes: 90 }).eq('id', id));
}

/** The export document as the application builds it. */
async function exportOf(user) {
  const id = user.user.id;
  const c = user.client;
  const cycles = ok(await c.from('study_cycles').select('id, name, created_at, study_cycle_items(*)').eq('user_id', id));
  return {
    format: 'veltumo-export',
    version: 1,
    exportedAt: new Date().toISOString(),
    profile: ok(await c.from('profiles').select('daily_target_minutes, goal_config').eq('id', id).single()),
    categories: ok(await c.from('categories').select('id, name, color, starter_key, created_at').eq('user_id', id)),
    weekly_tasks: ok(await c.from('weekly_tasks').select('*').eq('user_id', id)),
    weekly_task_completions: ok(await c.from('weekly_task_completions').select('*').eq('user_id', id)),
    daily_tasks: ok(await c.from('daily_tasks').select('*').eq('user_id', id)),
    focus_sessions: ok(await c.from('focus_sessions').select('*').eq('user_id', id)),
    study_cycles: cycles.map(({ study_cycle_items: _items, ...cycle }) => cycle),
    study_cycle_items: cycles.flatMap((cycle) => cycle.study_cycle_items),
  };
}

/** Everything the user holds, with ids replaced by what they name, in a stable order. */
async function snapshot(user) {
  const id = user.user.id;
  const c = user.client;
  const categories = ok(await c.from('categories').select('*').eq('user_id', id));
  const cycles = ok(await c.from('study_cycles').select('*, study_cycle_items(*)').eq('user_id', id));
  const activities = ok(await c.from('weekly_tasks').select('*').eq('user_id', id));
  const name = (rows, key, field) => rows.find((r) => r.id === key)?.[field] ?? null;
  const sorted = (rows) => rows.map((r) => JSON.stringify(r)).sort();
  return {
    profile: ok(await c.from('profiles').select('daily_target_minutes, goal_config').eq('id', id).single()),
    categories: sorted(categories.map((k) => ({ name: k.name, color: k.color, starter: k.starter_key }))),
    cycles: sorted(
      cycles.map((y) => ({
        name: y.name,
        steps: y.study_cycle_items
          .sort((a, b) => a.position - b.position)
          .map((i) => [i.label, i.item_type, Number(i.duration_minutes), i.color, name(categories, i.category_id, 'name')]),
      })),
    ),
    activities: sorted(
      activities.map((a) => [a.title, a.day_of_week, a.position, a.target_minutes, a.start_time, name(categories, a.category_id, 'name')]),
    ),
    completions: sorted(
      ok(await c.from('weekly_task_completions').select('*').eq('user_id', id)).map((w) => [
        w.title,
        name(activities, w.task_id, 'title'),
        name(categories, w.category_id, 'name'),
        w.completed_at,
      ]),
    ),
    dailyTasks: sorted(ok(await c.from('daily_tasks').select('*').eq('user_id', id)).map((d) => [d.title, d.priority, d.created_at])),
    sessions: sorted(
      ok(await c.from('focus_sessions').select('*').eq('user_id', id)).map((s) => [
        s.session_type,
        Number(s.duration_minutes),
        s.started_at,
        s.ended_at,
        s.is_manual,
        s.notes,
        name(categories, s.category_id, 'name'),
        name(cycles, s.cycle_id, 'name'),
      ]),
    ),
  };
}

/** Stages the text in parts of `size` characters (last part first) and commits: { data, error }. */
async function importText(user, text, size = 700) {
  const parts = [];
  for (let at = 0; at < text.length; at += size) parts.push(text.slice(at, at + size));
  const upload = ok(await user.client.rpc('begin_data_import', { p_part_count: parts.length }));
  for (let index = parts.length - 1; index >= 0; index -= 1) {
    ok(await user.client.rpc('stage_data_import_part', { p_upload_id: upload, p_part_index: index, p_part: parts[index] }));
  }
  return user.client.rpc('commit_data_import', { p_upload_id: upload });
}

describe('data import', () => {
  test('an export staged in parts lands in a fresh account as the same data; a second import adds no focus time', async () => {
    const bob = await server.newUser({ displayName: 'Bob' });
    const document = await exportOf(ana);
    const text = JSON.stringify(document);
    const counts = ok(await importText(bob, text));
    assert.equal(counts.categories, 1, 'only the custom category is created; the starters are matched');
    assert.equal(counts.focus_sessions, 3);
    assert.deepEqual(await snapshot(bob), await snapshot(ana));

    const again = ok(await importText(bob, text));
    assert.equal(again.categories, 0);
    assert.equal(again.focus_sessions, 1, 'only the manual entry is added again');
    assert.equal(again.focus_sessions_skipped, 2);
  });

  test('a damaged, foreign, newer or incomplete file is refused with its code and changes nothing', async () => {
    const bob = await server.newUser({ displayName: 'Bob' });
    const before = await snapshot(bob);
    const good = await exportOf(ana);
    const cases = [
      { name: 'cut short', text: JSON.stringify(good).slice(0, -40), hint: 'IMPORT_DAMAGED' },
      { name: 'not an export', text: JSON.stringify({ ...good, format: 'other' }), hint: 'IMPORT_NOT_EXPORT' },
      { name: 'newer version', text: JSON.stringify({ ...good, version: 2 }), hint: 'IMPORT_NEWER_VERSION' },
      {
        name: 'a bad row after good ones',
        text: JSON.stringify({ ...good, focus_sessions: [...good.focus_sessions, { ...good.focus_sessions[0], session_type: 'nap' }] }),
        hint: 'IMPORT_DAMAGED',
      },
      {
        name: 'a link to a category not in the file',
        text: JSON.stringify({ ...good, focus_sessions: [{ ...good.focus_sessions[0], category_id: 'nowhere' }] }),
        hint: 'IMPORT_DAMAGED',
      },
      { name: 'a table that is not a list', text: JSON.stringify({ ...good, daily_tasks: { title: 'x' } }), hint: 'IMPORT_DAMAGED' },
    ];
    for (const { name, text, hint } of cases) {
      const { data, error } = await importText(bob, text);
      assert.equal(data, null, name);
      assert.equal(error?.hint, hint, `${name}: ${error?.message}`);
      assert.ok(error.message.length > 0, name);
    }

    // A part that never arrived.
    const upload = ok(await bob.client.rpc('begin_data_import', { p_part_count: 2 }));
    ok(await bob.client.rpc('stage_data_import_part', { p_upload_id: upload, p_part_index: 0, p_part: JSON.stringify(good) }));
    const missing = await bob.client.rpc('commit_data_import', { p_upload_id: upload });
    assert.equal(missing.error?.hint, 'IMPORT_INCOMPLETE');

    // Parts beyond the limits.
    assert.ok((await bob.client.rpc('begin_data_import', { p_part_count: 257 })).error);
    const open = ok(await bob.client.rpc('begin_data_import', { p_part_count: 1 }));
    const big = await bob.client.rpc('stage_data_import_part', { p_upload_id: open, p_part_index: 0, p_part: 'x'.repeat(262_145) });
    assert.ok(big.error, 'a part over 262,144 characters is refused');
    const outside = await bob.client.rpc('stage_data_import_part', { p_upload_id: open, p_part_index: 1, p_part: '{}' });
    assert.ok(outside.error, 'a part index beyond the count is refused');

    assert.deepEqual(await snapshot(bob), before);
  });

  test("another user's ids in a file reach only the importer's own rows; another user's or no user's upload is closed", async () => {
    const bob = await server.newUser({ displayName: 'Bob' });
    const anaBefore = await snapshot(ana);
    // Ana's own export, imported by Bob: every id in it is one of Ana's rows.
    ok(await importText(bob, JSON.stringify(await exportOf(ana))));
    assert.deepEqual(await snapshot(ana), anaBefore);
    const bobCategoryIds = new Set(ok(await bob.client.from('categories').select('id').eq('user_id', bob.user.id)).map((k) => k.id));
    const bobSessions = ok(await bob.client.from('focus_sessions').select('category_id').eq('user_id', bob.user.id));
    for (const session of bobSessions) {
      if (session.category_id) assert.ok(bobCategoryIds.has(session.category_id));
    }

    const anaUpload = ok(await ana.client.rpc('begin_data_import', { p_part_count: 1 }));
    const staged = await bob.client.rpc('stage_data_import_part', { p_upload_id: anaUpload, p_part_index: 0, p_part: '{}' });
    assert.equal(staged.error?.hint, 'IMPORT_INCOMPLETE');
    const committed = await bob.client.rpc('commit_data_import', { p_upload_id: anaUpload });
    assert.equal(committed.error?.hint, 'IMPORT_INCOMPLETE');
    const anonymous = server.client();
    assert.ok((await anonymous.rpc('begin_data_import', { p_part_count: 1 })).error, 'no import without a user');
    assert.ok((await anonymous.rpc('commit_data_import', { p_upload_id: anaUpload })).error);
    assert.deepEqual(await snapshot(ana), anaBefore);
  });
});
