// Study cycles with their steps: listing with embedded steps, editing, reordering and deleting.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { ok, startServer } from './harness.mjs';

let server;
let user;
let uid;
let reading;
let studying;

before(async () => {
  server = await startServer();
  user = await server.newUser();
  uid = user.user.id;
  const categories = ok(await user.client.from('categories').select('*').eq('user_id', uid));
  reading = categories.find((c) => c.name === 'Reading');
  studying = categories.find((c) => c.name === 'Studying');
});
after(async () => {
  await server?.stop();
});

async function createCycle(name) {
  return ok(await user.client.from('study_cycles').insert({ user_id: uid, name }).select().single(), 'cycle');
}

function steps(cycleId, specs) {
  return specs.map(([label, item_type, duration_minutes, category], position) => ({
    cycle_id: cycleId,
    position,
    label,
    item_type,
    duration_minutes,
    color: item_type === 'subject' ? '#FF3B30' : '#FFFFFF',
    category_id: category ? category.id : null,
  }));
}

async function listCycles() {
  return ok(
    await user.client
      .from('study_cycles')
      .select('*, study_cycle_items(*)')
      .eq('user_id', uid)
      .order('created_at', { ascending: false }),
    'cycle list',
  );
}

async function cycleLayout(cycleId) {
  const cycle = (await listCycles()).find((c) => c.id === cycleId);
  return [...cycle.study_cycle_items]
    .sort((a, b) => a.position - b.position)
    .map((i) => `${i.label}:${i.position}`);
}

describe('study cycles', () => {
  test('the list holds every cycle column with its steps as an array, newest first', async () => {
    const older = await createCycle('Older');
    const exam = await createCycle('Exam week');
    assert.equal(exam.user_id, uid);
    assert.equal(exam.name, 'Exam week');
    assert.match(exam.id, /^[0-9a-f-]{36}$/);

    const insert = await user.client.from('study_cycle_items').insert(
      steps(exam.id, [
        ['Calculus', 'subject', 50, reading],
        ['Stretch', 'short_break', 10, null],
        ['Physics', 'subject', 45, studying],
        ['Walk', 'long_break', 25, null],
        ['Old pause', 'break', 5, null],
      ]),
    );
    assert.equal(insert.error, null);

    const list = await listCycles();
    const mine = list.filter((c) => c.id === exam.id || c.id === older.id);
    assert.deepEqual(
      mine.map((c) => c.name),
      ['Exam week', 'Older'],
    );
    const [listedExam, listedOlder] = mine;
    assert.deepEqual(listedOlder.study_cycle_items, [], 'a cycle without steps has an empty array');
    assert.deepEqual(
      {
        id: listedExam.id,
        user_id: listedExam.user_id,
        name: listedExam.name,
        created_at: listedExam.created_at,
      },
      exam,
    );
    const items = [...listedExam.study_cycle_items].sort((a, b) => a.position - b.position);
    assert.equal(items.length, 5);
    assert.deepEqual(Object.keys(items[0]).sort(), [
      'category_id',
      'color',
      'cycle_id',
      'duration_minutes',
      'id',
      'item_type',
      'label',
      'position',
    ]);
    assert.deepEqual(items[0], {
      ...steps(exam.id, [['Calculus', 'subject', 50, reading]])[0],
      id: items[0].id,
    });
    assert.deepEqual(
      items.map((i) => i.item_type),
      ['subject', 'short_break', 'subject', 'long_break', 'break'],
    );
  });

  test('renaming, and replacing the steps (delete by cycle, insert again)', async () => {
    const cycle = await createCycle('Draft');
    ok(
      await user.client.from('study_cycle_items').insert(steps(cycle.id, [['One', 'subject', 30, reading]])),
    );

    const rename = await user.client
      .from('study_cycles')
      .update({ name: 'Final' })
      .eq('id', cycle.id)
      .eq('user_id', uid);
    assert.equal(rename.error, null);

    const clear = await user.client.from('study_cycle_items').delete().eq('cycle_id', cycle.id);
    assert.equal(clear.error, null);
    ok(
      await user.client.from('study_cycle_items').insert(
        steps(cycle.id, [
          ['Two', 'subject', 20, studying],
          ['Rest', 'short_break', 5, null],
        ]),
      ),
    );

    const listed = (await listCycles()).find((c) => c.id === cycle.id);
    assert.equal(listed.name, 'Final');
    assert.deepEqual(await cycleLayout(cycle.id), ['Two:0', 'Rest:1']);
  });

  test('steps the table cannot hold are refused, and a failing batch stores none of its rows', async () => {
    const cycle = await createCycle('Checks');
    const cases = {
      'a subject without category': steps(cycle.id, [['Maths', 'subject', 50, null]]),
      'an unknown type': steps(cycle.id, [['Nap', 'nap', 20, null]]),
      'a zero duration': steps(cycle.id, [['Rest', 'short_break', 0, null]]),
      'an empty label': steps(cycle.id, [['', 'short_break', 5, null]]),
      'a bad colour': [{ ...steps(cycle.id, [['Rest', 'short_break', 5, null]])[0], color: 'white' }],
      'a negative position': [{ ...steps(cycle.id, [['Rest', 'short_break', 5, null]])[0], position: -1 }],
      'a good row followed by a bad one': steps(cycle.id, [
        ['Fine', 'short_break', 5, null],
        ['Bad', 'subject', 5, null],
      ]),
    };
    for (const [name, rows] of Object.entries(cases)) {
      const { error } = await user.client.from('study_cycle_items').insert(rows);
      assert.ok(error, `refused: ${name}`);
    }
    assert.deepEqual(await cycleLayout(cycle.id), []);
  });
});

describe('reorder_study_cycle_items', () => {
  let cycle;
  let ids;
  let foreignItem; // a step of another cycle of the same user

  before(async () => {
    cycle = await createCycle('Rotation');
    ok(
      await user.client.from('study_cycle_items').insert(
        steps(cycle.id, [
          ['A', 'subject', 50, reading],
          ['B', 'short_break', 10, null],
          ['C', 'subject', 40, studying],
        ]),
      ),
    );
    const items = (await listCycles()).find((c) => c.id === cycle.id).study_cycle_items;
    ids = ['A', 'B', 'C'].map((label) => items.find((i) => i.label === label).id);
    const other = await createCycle('Other');
    ok(await user.client.from('study_cycle_items').insert(steps(other.id, [['Z', 'short_break', 5, null]])));
    foreignItem = (await listCycles()).find((c) => c.id === other.id).study_cycle_items[0].id;
  });

  test('gives each step its index as position', async () => {
    const [a, b, c] = ids;
    ok(await user.client.rpc('reorder_study_cycle_items', { p_cycle_id: cycle.id, p_item_ids: [b, c, a] }));
    assert.deepEqual(await cycleLayout(cycle.id), ['B:0', 'C:1', 'A:2']);
  });

  test("refuses any list that is not exactly the cycle's steps, changing nothing", async () => {
    const [a, b, c] = ids;
    const cases = {
      'a missing step': { p_cycle_id: cycle.id, p_item_ids: [b, c] },
      'a repeated step': { p_cycle_id: cycle.id, p_item_ids: [b, c, a, a] },
      'a repeat in place of one': { p_cycle_id: cycle.id, p_item_ids: [b, b, a] },
      'a step of another cycle': { p_cycle_id: cycle.id, p_item_ids: [b, c, a, foreignItem] },
      'an unknown step': { p_cycle_id: cycle.id, p_item_ids: [b, c, a, randomUUID()] },
      'an unknown cycle': { p_cycle_id: randomUUID(), p_item_ids: [b, c, a] },
      'an empty list': { p_cycle_id: cycle.id, p_item_ids: [] },
    };
    for (const [name, args] of Object.entries(cases)) {
      const { error } = await user.client.rpc('reorder_study_cycle_items', args);
      assert.ok(error, `refused: ${name}`);
      assert.deepEqual(await cycleLayout(cycle.id), ['B:0', 'C:1', 'A:2'], `unchanged after ${name}`);
    }
  });
});

describe('deleting a cycle', () => {
  test('removes its steps and keeps the focus sessions that name it', async () => {
    const cycle = await createCycle('Short-lived');
    ok(
      await user.client.from('study_cycle_items').insert(
        steps(cycle.id, [
          ['Read', 'subject', 25, reading],
          ['Rest', 'short_break', 5, null],
        ]),
      ),
    );
    ok(
      await user.client.from('focus_sessions').insert({
        user_id: uid,
        category_id: reading.id,
        session_type: 'cycle',
        duration_minutes: 25,
        started_at: '2026-05-01T08:00:00.000Z',
        ended_at: '2026-05-01T08:25:00.000Z',
        cycle_id: cycle.id,
      }),
    );
    const stepCount = async () =>
      (
        await user.client
          .from('study_cycle_items')
          .select('*', { count: 'exact', head: true })
          .eq('cycle_id', cycle.id)
      ).count;
    assert.equal(await stepCount(), 2);

    const removed = await user.client.from('study_cycles').delete().eq('id', cycle.id).eq('user_id', uid);
    assert.equal(removed.error, null);

    assert.ok(!(await listCycles()).some((c) => c.id === cycle.id));
    assert.equal(await stepCount(), 0);
    const sessions = ok(
      await user.client
        .from('focus_sessions')
        .select('id, session_type, duration_minutes')
        .eq('user_id', uid)
        .gte('started_at', '2026-05-01T00:00:00.000Z')
        .lte('started_at', '2026-05-01T23:59:00.000Z'),
    );
    assert.deepEqual(
      sessions.map((s) => [s.session_type, s.duration_minutes]),
      [['cycle', 25]],
    );
  });
});
