// Requests that ask the server for far more work than the application ever does: embeds that
// turn back on themselves are refused before any SQL runs, and a large bulk insert costs time in
// proportion to its rows.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ok, startServer } from './harness.mjs';

let server;
let user;

before(async () => {
  server = await startServer();
  user = await server.newUser();
});
after(async () => {
  await server?.stop();
});

describe('embedded reads', () => {
  test('embeds that go back and forth between two tables are refused', async () => {
    const categories = ok(await user.client.from('categories').select('id'), 'categories');
    ok(
      await user.client.from('weekly_tasks').insert(
        categories.map((c, i) => ({
          user_id: user.user.id,
          title: `task ${i}`,
          day_of_week: 1,
          position: i,
          category_id: c.id,
          target_minutes: 50,
        })),
      ),
      'weekly tasks',
    );
    let select = '*';
    for (let level = 0; level < 4; level += 1) select = `*,weekly_tasks(*,categories(${select}))`;
    const cases = {
      'eight levels back and forth': select,
      'one turn back': '*,weekly_tasks(*,categories(*))',
    };
    for (const [name, columns] of Object.entries(cases)) {
      const { data, error, status } = await user.client.from('categories').select(columns);
      assert.equal(status, 400, `${name}: ${JSON.stringify(error)}`);
      assert.equal(data, null, name);
      assert.equal(typeof error.message, 'string', name);
    }

    // The embeds the application reads still work.
    const tasks = ok(
      await user.client.from('weekly_tasks').select('id, title, categories(name, color)'),
      'tasks with their category',
    );
    assert.equal(tasks.length, categories.length);
    assert.ok(tasks.every((t) => typeof t.categories?.name === 'string'));
    ok(await user.client.from('study_cycles').select('*, study_cycle_items(*)'), 'cycles with their steps');
  });
});

describe('bulk insert', () => {
  test(
    'ten thousand rows in one request are all stored',
    // A generous bound: the whole insert takes well under a second on a quiet machine.
    { timeout: 30_000 },
    async () => {
      const rows = Array.from({ length: 10_000 }, (_, i) => ({ user_id: user.user.id, title: `t${i}` }));
      assert.ok(JSON.stringify(rows).length < 1024 * 1024, 'within the body limit');
      ok(await user.client.from('daily_tasks').insert(rows), 'bulk insert');
      const { count, error } = await user.client
        .from('daily_tasks')
        .select('*', { count: 'exact', head: true })
        .eq('user_id', user.user.id);
      assert.equal(error, null);
      assert.equal(count, 10_000);
    },
  );
});
