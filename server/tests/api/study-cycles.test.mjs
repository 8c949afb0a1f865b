// The study cycle service's writes as the application makes them: a create whose steps fail leaves
// nothing behind, an edit (update_study_cycle) renames and replaces the steps all at once or not at
// all, and neither procedure lets another user reach a cycle.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { ok, startServer } from './harness.mjs';

let server;
let ana;
let bob;
let reading;
let studying;

before(async () => {
  server = await startServer();
  ana = await server.newUser({ displayName: 'Ana' });
  bob = await server.newUser({ displayName: 'Bob' });
  const categories = ok(await ana.client.from('categories').select('*').eq('user_id', ana.user.id));
  reading = categories.find((c) => c.name === 'Reading');
  studying = categories.find((c) => c.name === 'Studying');
});
after(async () => {
  await server?.stop();
});

const step = (label, item_type, duration_minutes, category = null) => ({
  label,
  item_type,
  duration_minutes,
  color: item_type === 'subject' ? '#FF3B30' : '#FFFFFF',
  category_id: category ? category.id : null,
});

async function cycles(user) {
  return ok(
    await user.client
      .from('study_cycles')
      .select('*, study_cycle_items(*)')
      .eq('user_id', user.user.id)
      .order('created_at', { ascending: false }),
    'cycle list',
  );
}

/** Name and steps as "label:type:minutes:position", in step order. */
async function layout(user, cycleId) {
  const cycle = (await cycles(user)).find((c) => c.id === cycleId);
  if (!cycle) return null;
  const steps = [...cycle.study_cycle_items]
    .sort((a, b) => a.position - b.position)
    .map((i) => `${i.label}:${i.item_type}:${Number(i.duration_minutes)}:${i.position}`);
  return { name: cycle.name, steps };
}

/** Create as the service does it: the cycle, then its steps; a failed step insert removes the cycle. */
async function createCycle(user, name, steps) {
  const cycle = ok(await user.client.from('study_cycles').insert({ user_id: user.user.id, name }).select().single());
  const rows = steps.map((s, position) => ({ cycle_id: cycle.id, position, ...s }));
  const { error } = await user.client.from('study_cycle_items').insert(rows);
  if (error) {
    ok(await user.client.from('study_cycles').delete().eq('id', cycle.id).eq('user_id', user.user.id));
    return { cycle: null, error };
  }
  return { cycle, error: null };
}

const update = (user, id, name, items) =>
  user.client.rpc('update_study_cycle', { p_cycle_id: id, p_name: name, p_items: items });

describe('creating a cycle', () => {
  test('a step insert that fails leaves no cycle and no steps', async () => {
    const before = (await cycles(ana)).length;
    const { error } = await createCycle(ana, 'Half made', [
      step('Calculus', 'subject', 50, reading),
      step('Physics', 'subject', 50), // a subject without category
    ]);
    assert.ok(error);
    assert.equal((await cycles(ana)).length, before);
    const orphans = await ana.client.from('study_cycle_items').select('*', { count: 'exact', head: true });
    assert.equal(orphans.count, 0);
  });
});

describe('update_study_cycle', () => {
  let cycleId;
  const original = { name: 'Exam week', steps: ['Calculus:subject:50:0', 'Short:short_break:10:1'] };

  before(async () => {
    const { cycle } = await createCycle(ana, 'Exam week', [
      step('Calculus', 'subject', 50, reading),
      step('Short', 'short_break', 10),
    ]);
    cycleId = cycle.id;
  });

  test('refuses a bad edit as a whole: the old name and steps stay', async () => {
    const good = step('Physics', 'subject', 45, studying);
    const cases = {
      'a subject without category': [good, step('History', 'subject', 30)],
      'a zero duration': [good, step('Rest', 'short_break', 0)],
      'an unknown type': [good, step('Nap', 'nap', 20)],
      "another user's category": [good, { ...step('Theirs', 'subject', 20), category_id: null }],
      'no steps': [],
      'a step that is not an object': [good, 'Walk'],
      'steps that are not a list': { label: 'One' },
    };
    const bobCategory = ok(await bob.client.from('categories').select('id').eq('user_id', bob.user.id))[0];
    cases["another user's category"][1].category_id = bobCategory.id;
    for (const [name, items] of Object.entries(cases)) {
      const { error } = await update(ana, cycleId, 'Renamed', items);
      assert.ok(error, `refused: ${name}`);
      assert.deepEqual(await layout(ana, cycleId), original, `unchanged after ${name}`);
    }
    const { error } = await update(ana, cycleId, '   ', [good]);
    assert.ok(error, 'refused: a blank name');
    assert.deepEqual(await layout(ana, cycleId), original);
  });

  test('renames and replaces the steps with positions in list order', async () => {
    ok(
      await update(ana, cycleId, 'Finals', [
        step('Physics', 'subject', 45, studying),
        step('Walk', 'long_break', 20),
        step('Calculus', 'subject', 50, reading),
      ]),
    );
    assert.deepEqual(await layout(ana, cycleId), {
      name: 'Finals',
      steps: ['Physics:subject:45:0', 'Walk:long_break:20:1', 'Calculus:subject:50:2'],
    });
  });
});

describe("another user's cycle", () => {
  let cycleId;
  let itemIds;
  let expected;

  before(async () => {
    const { cycle } = await createCycle(ana, 'Private', [
      step('Read', 'subject', 25, reading),
      step('Rest', 'short_break', 5),
    ]);
    cycleId = cycle.id;
    itemIds = (await cycles(ana)).find((c) => c.id === cycleId).study_cycle_items.map((i) => i.id);
    expected = await layout(ana, cycleId);
  });

  test('cannot be edited or reordered through the procedures', async () => {
    const attempts = {
      edit: () => update(bob, cycleId, 'Taken', [step('Mine', 'short_break', 5)]),
      reorder: () =>
        bob.client.rpc('reorder_study_cycle_items', { p_cycle_id: cycleId, p_item_ids: [...itemIds].reverse() }),
    };
    for (const [name, attempt] of Object.entries(attempts)) {
      const { error } = await attempt();
      assert.ok(error, `refused: ${name}`);
      assert.deepEqual(await layout(ana, cycleId), expected, `unchanged after ${name}`);
    }
    assert.equal((await cycles(bob)).length, 0);
  });

  test('a reorder naming other steps than the cycle holds is refused', async () => {
    for (const ids of [[itemIds[0]], [...itemIds, randomUUID()], [itemIds[0], itemIds[0]]]) {
      const { error } = await ana.client.rpc('reorder_study_cycle_items', { p_cycle_id: cycleId, p_item_ids: ids });
      assert.ok(error);
    }
    assert.deepEqual(await layout(ana, cycleId), expected);
  });

  test('an unknown cycle is refused', async () => {
    const { error } = await update(ana, randomUUID(), 'Ghost', [step('Rest', 'short_break', 5)]);
    assert.ok(error);
  });
});
