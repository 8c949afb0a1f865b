import { beforeEach, describe, expect, it, vi } from 'vitest';
import { readNote, readPriority, readSubtasks, type DailyTask } from './dailyTaskRules';

const h = await vi.hoisted(async () => (await import('./testing/fakeBackendClient')).createFakeBackendClient());
vi.mock('./supabaseClient', () => ({ supabase: () => h.client }));
const { createDailyTasksStore } = await import('./dailyTasksStore');

function task(id: string, values: Partial<DailyTask> = {}): DailyTask {
  return { id, title: `T-${id}`, is_completed: false, notes: null, priority: null, subtasks: null, created_at: '2024-05-16T10:00:00Z', ...values };
}

beforeEach(() => {
  h.state.requests.length = 0;
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('daily task rules', () => {
  it.each([
    ['x'.repeat(200), 'x'.repeat(140)],
    [`${'y'.repeat(138)}   z`, 'y'.repeat(138)],
    ['   ', null],
    ['', null],
    [null, null],
    [' keep me ', 'keep me'],
  ])('note %j', (input, expected) => {
    expect(readNote(input)).toBe(expected);
  });

  it.each([
    ['P1', 'P1'],
    ['P2', 'P2'],
    [null, 'P3'],
    ['p1', 'P3'],
    [1, 'P3'],
  ])('priority %j → %s', (input, expected) => {
    expect(readPriority(input)).toBe(expected);
  });

  it('subtasks: empty texts are dropped, texts trimmed, missing ids made, done only when truthy', () => {
    const read = readSubtasks([
      { id: 's1', text: ' read ', done: 1 },
      { id: 's2', text: '   ', done: true },
      { text: 'new one' },
      'not an object',
      { id: 's3', text: 42 },
    ]);
    expect(read.map(({ text, done }) => [text, done])).toEqual([
      ['read', true],
      ['new one', false],
    ]);
    expect(read[0]!.id).toBe('s1');
    expect(read[1]!.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(readSubtasks(null)).toEqual([]);
    expect(readSubtasks({ text: 'x' })).toEqual([]);
  });
});

describe('daily tasks store', () => {
  async function loaded(rows: DailyTask[]) {
    h.state.respond = () => ({ data: rows });
    const store = createDailyTasksStore({ userId: 'u1' });
    await store.refetch();
    h.state.requests.length = 0;
    return store;
  }

  it('completing twice quickly writes one update and one log row with no category and the note', async () => {
    const store = await loaded([task('a', { notes: 'chapter 4' })]);
    h.state.respond = () => ({ data: null });
    await Promise.all([store.toggleTask('a'), store.toggleTask('a')]);
    await store.toggleTask('a');
    expect(h.state.requests.map((r) => `${r.table}:${r.action}`)).toEqual(['daily_tasks:update', 'weekly_task_completions:insert']);
    expect(h.state.requests[1]!.values).toEqual({ user_id: 'u1', task_id: null, title: 'T-a', category_id: null, notes: 'chapter 4' });
  });

  it('an edit stores the rules’ values and a refused one puts the copy back', async () => {
    const store = await loaded([task('a')]);
    h.state.respond = () => ({ error: { message: 'down' } });
    const result = await store.updateTask('a', { title: ' New ', notes: '   ', priority: 'P9', subtasks: [{ text: '' }, { text: 'b' }] });
    expect(result.error?.message).toBe('down');
    expect(h.state.requests[0]!.values).toMatchObject({ title: 'New', notes: null, priority: 'P3', subtasks: [{ text: 'b', done: false }] });
    expect(store.state.get().tasks[0]!.title).toBe('T-a');
  });

  it('a failed clear restores the list', async () => {
    const store = await loaded([task('a'), task('b')]);
    h.state.respond = () => ({ error: { message: 'down' } });
    expect((await store.clearDay()).error?.message).toBe('down');
    expect(h.state.requests[0]).toMatchObject({ table: 'daily_tasks', action: 'delete', filters: { user_id: 'u1' } });
    expect(store.state.get().tasks.map((entry) => entry.id)).toEqual(['a', 'b']);
  });
});
