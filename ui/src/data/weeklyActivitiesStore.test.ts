import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { WeeklyActivity } from './weeklyActivityRules';

const h = await vi.hoisted(async () => (await import('./testing/fakeBackendClient')).createFakeBackendClient());
vi.mock('./supabaseClient', () => ({ supabase: () => h.client }));

const { createWeeklyActivitiesStore } = await import('./weeklyActivitiesStore');

function activity(id: string, day: number, position: number, start_time: string | null = null): WeeklyActivity {
  return { id, title: `T-${id}`, day_of_week: day, position, is_completed: false, category_id: 'cat', target_minutes: 50, start_time, categories: null };
}

async function loadedStore(rows: WeeklyActivity[]) {
  h.state.respond = () => ({ data: rows });
  const clicks = vi.fn();
  const store = createWeeklyActivitiesStore({ userId: 'u1', onCompleted: clicks });
  await store.refetch();
  h.state.requests.length = 0;
  return { store, clicks };
}

const layout = (list: WeeklyActivity[]) => list.map((a) => `${a.id}@${a.day_of_week}:${a.position}`);

beforeEach(() => {
  h.state.requests.length = 0;
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('weekly activities store', () => {
  it('completing twice quickly sends one update and one log row, plays one click, and stays completed', async () => {
    const { store, clicks } = await loadedStore([activity('a', 3, 0)]);
    h.state.respond = () => ({ data: null });
    const results = await Promise.all([store.toggleTask('a'), store.toggleTask('a'), store.setTaskCompleted('a', true)]);
    expect(results.map((r) => r.error)).toEqual([null, null, null]);
    expect(h.state.requests.map((r) => `${r.table}:${r.action}`)).toEqual([
      'weekly_tasks:update',
      'weekly_task_completions:insert',
    ]);
    expect(h.state.requests[1]!.values).toEqual({ user_id: 'u1', task_id: 'a', title: 'T-a', category_id: 'cat' });
    expect(clicks).toHaveBeenCalledTimes(1);
    // Unchecking a completed activity does nothing; only the week reset clears it.
    expect((await store.toggleTask('a')).error).toBeNull();
    expect(store.state.get().tasks[0]!.is_completed).toBe(true);
    expect(h.state.requests).toHaveLength(2);
  });

  it('a refused completion puts the flag back and writes no log row', async () => {
    const { store } = await loadedStore([activity('a', 3, 0)]);
    h.state.respond = () => ({ error: { message: 'down' } });
    expect((await store.toggleTask('a')).error?.message).toBe('down');
    expect(store.state.get().tasks[0]!.is_completed).toBe(false);
    expect(h.state.requests.map((r) => r.table)).toEqual(['weekly_tasks']);
  });

  it.each([
    ['misses one activity of the day', 1, ['a']],
    ['names an activity of another day', 1, ['a', 'b', 'c']],
    ['repeats an id', 1, ['a', 'a']],
  ])('a reorder that %s is refused without a request', async (_case, day, ids) => {
    const { store } = await loadedStore([activity('a', 1, 0), activity('b', 1, 1), activity('c', 2, 0)]);
    const result = await store.reorderTasks(day, ids);
    expect(result.error?.message).toBe('Weekly activities can only be reordered inside the same day');
    expect(h.state.requests).toEqual([]);
  });

  it('a reorder is one procedure call, and a refused one restores the old order', async () => {
    const { store } = await loadedStore([activity('a', 1, 0), activity('b', 1, 1)]);
    h.state.respond = () => ({ error: { message: 'lost' } });
    expect((await store.reorderTasks(1, ['b', 'a'])).error?.message).toBe('lost');
    expect(h.state.requests.map((r) => [r.table, r.values])).toEqual([
      ['reorder_weekly_activities', { p_day_of_week: 1, p_activity_ids: ['b', 'a'] }],
    ]);
    expect(layout(store.state.get().tasks)).toEqual(['a@1:0', 'b@1:1']);
  });

  it('a move to another day calls the move procedure with both new orders and keeps them', async () => {
    const { store } = await loadedStore([activity('m', 1, 0), activity('n', 1, 1), activity('t', 3, 0, '09:00'), activity('A', 3, 1)]);
    h.state.respond = () => ({ data: null });
    expect((await store.moveTask('m', 3, 0)).error).toBeNull();
    expect(h.state.requests[0]!.values).toEqual({
      p_activity_id: 'm',
      p_source_day: 1,
      p_destination_day: 3,
      p_source_activity_ids: ['n'],
      p_destination_activity_ids: ['t', 'm', 'A'],
    });
    expect(layout(store.state.get().tasks)).toEqual(['n@1:0', 't@3:0', 'm@3:1', 'A@3:2']);
  });

  it('a drop on the own day is a reorder of that day', async () => {
    const { store } = await loadedStore([activity('a', 2, 0), activity('b', 2, 1), activity('c', 2, 2)]);
    h.state.respond = () => ({ data: null });
    await store.moveTask('c', 2, 0);
    expect(h.state.requests.map((r) => [r.table, r.values])).toEqual([
      ['reorder_weekly_activities', { p_day_of_week: 2, p_activity_ids: ['c', 'a', 'b'] }],
    ]);
  });

  it.each([
    ['first on an empty Wednesday', [], 3, 0],
    ['second on Wednesday', [activity('w', 3, 0)], 3, 1],
    ['after a gap', [activity('w', 3, 0), activity('x', 3, 5)], 3, 6],
  ])('adding the %s stores position %#', async (_case, rows, day, position) => {
    const { store } = await loadedStore(rows);
    h.state.respond = (request) => ({ data: { ...activity('new', day, position), ...(request.values as object) } });
    const result = await store.addTask({ title: '  Linear algebra ', dayOfWeek: day, categoryId: 'cat', targetMinutes: '12.5' });
    expect(result.error).toBeNull();
    expect(h.state.requests[0]!.values).toMatchObject({ title: 'Linear algebra', day_of_week: day, position, target_minutes: 12, start_time: null });
  });

  it('editing onto another day puts the activity at that day’s end and leaves a gap behind', async () => {
    const { store } = await loadedStore([activity('a', 1, 0), activity('b', 1, 1), activity('f', 5, 0)]);
    h.state.respond = (request) => ({ data: { ...activity('a', 5, 1), ...(request.values as object) } });
    await store.updateTask('a', { title: 'a', dayOfWeek: 5, categoryId: 'cat', targetMinutes: 50 });
    expect(h.state.requests[0]!.values).toMatchObject({ day_of_week: 5, position: 1 });
    expect(layout(store.state.get().tasks)).toEqual(['b@1:1', 'f@5:0', 'a@5:1']);
  });

  it.each([
    [{ title: '  ', categoryId: 'cat', dayOfWeek: 1 }, 'Title is required', undefined],
    [{ title: 'x', categoryId: null, dayOfWeek: 1 }, 'Category is required', 'CATEGORY_REQUIRED'],
    [{ title: 'x', categoryId: 'cat', dayOfWeek: 9 }, 'Invalid day_of_week: expected an integer 1-7, got "9"', undefined],
    [{ title: 'x', categoryId: 'cat', dayOfWeek: 1, startTime: '7pm' }, 'Invalid optional start time', undefined],
  ])('refuses an activity without a request: %j', async (input, message, code) => {
    const { store } = await loadedStore([]);
    const result = await store.addTask({ targetMinutes: 50, ...input });
    expect(result.error?.message).toBe(message);
    expect((result.error as { code?: string }).code).toBe(code);
    expect(h.state.requests).toEqual([]);
  });

  it('a delete the backend does not confirm fails and reloads the list', async () => {
    const { store } = await loadedStore([activity('a', 1, 0)]);
    h.state.respond = (request) => ({ data: request.action === 'delete' ? [] : [activity('a', 1, 0)] });
    expect((await store.deleteTask('a')).error?.message).toBe('The selected weekly task was not deleted');
    expect(h.state.requests.map((r) => r.action)).toEqual(['delete', 'select']);
    expect(store.state.get().tasks).toHaveLength(1);
  });

  it('without a signed-in user writes answer "Not signed in" and loading yields an empty list', async () => {
    const store = createWeeklyActivitiesStore({ userId: null });
    await store.refetch();
    expect(store.state.get()).toEqual({ tasks: [], loading: false, fetchError: false });
    expect((await store.resetWeek()).error?.message).toBe('Not signed in');
    expect(h.state.requests).toEqual([]);
  });
});
