import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Category } from './categoryTypes';

interface Request {
  table: string;
  action: 'select' | 'insert' | 'delete';
  columns?: string;
  options?: { count?: string; head?: boolean };
  values?: unknown;
  filters: Record<string, unknown>;
  order?: unknown[];
}
interface Answer {
  data?: unknown;
  error?: { message: string; code?: string } | null;
  count?: number | null;
}

/** A stand-in for the backend client's query builder: records each request and answers through `respond`. */
function createFakeClient() {
  const requests: Request[] = [];
  let respond: (request: Request) => Answer | Promise<Answer> = () => ({ data: [], error: null });
  const from = (table: string) => {
    const request: Request = { table, action: 'select', filters: {} };
    let acted = false;
    const chain = {
      select(columns?: string, options?: Request['options']) {
        if (!acted) request.action = 'select';
        acted = true;
        request.columns = columns;
        request.options = options;
        return chain;
      },
      insert(values: unknown) {
        acted = true;
        request.action = 'insert';
        request.values = values;
        return chain;
      },
      delete() {
        acted = true;
        request.action = 'delete';
        return chain;
      },
      eq(column: string, value: unknown) {
        request.filters[column] = value;
        return chain;
      },
      order(...args: unknown[]) {
        request.order = args;
        return chain;
      },
      single: () => chain,
      then(resolve: (value: Answer) => unknown, reject: (reason: unknown) => unknown) {
        requests.push(request);
        return Promise.resolve(respond(request))
          .then((answer) => ({ data: null, error: null, count: null, ...answer }))
          .then(resolve, reject);
      },
    };
    return chain;
  };
  return {
    client: { from },
    requests,
    answer(next: typeof respond) {
      respond = next;
    },
  };
}

const h = vi.hoisted(() => ({
  fake: null as ReturnType<typeof createFakeClient> | null,
  user: { id: 'u1' } as { id: string } | null,
}));
vi.mock('../../data/supabaseClient', () => ({ supabase: () => h.fake!.client }));
vi.mock('../auth/AuthContext', () => ({ useAuth: () => ({ user: h.user }) }));

import { CategoriesProvider } from './CategoriesProvider';
import { useCategories } from './useCategories';

const wrapper = ({ children }: { children: ReactNode }) => <CategoriesProvider>{children}</CategoriesProvider>;
const fake = () => h.fake!;

const row = (id: string, name: string, extra: Partial<Category> = {}): Category => ({
  id,
  user_id: 'u1',
  name,
  color: '#6B6B6B',
  starter_key: null,
  created_at: '2026-01-01T00:00:00Z',
  ...extra,
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

const selects = () => fake().requests.filter((r) => r.table === 'categories' && r.action === 'select');

async function loaded(list: Category[]) {
  fake().answer(() => ({ data: list }));
  const hook = renderHook(() => useCategories(), { wrapper });
  await waitFor(() => expect(hook.result.current.loading).toBe(false));
  fake().requests.length = 0;
  return hook;
}

let errorLog: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  h.fake = createFakeClient();
  h.user = { id: 'u1' };
  errorLog = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => errorLog.mockRestore());

describe('loading', () => {
  it("selects the user's categories oldest first; the newest request wins and a failure keeps the list", async () => {
    const first = deferred<Answer>();
    fake().answer(() => first.promise);
    const { result } = renderHook(() => useCategories(), { wrapper });
    expect(result.current.loading).toBe(true);
    await waitFor(() => expect(selects()).toHaveLength(1));
    expect(selects()[0]).toMatchObject({
      columns: '*',
      filters: { user_id: 'u1' },
      order: ['created_at', { ascending: true }],
    });

    fake().answer(() => ({ data: [row('b', 'Newer')] }));
    await act(() => result.current.refetch());
    expect(result.current.categories.map((c) => c.id)).toEqual(['b']);
    await act(async () => first.resolve({ data: [row('a', 'Older')] }));
    expect(result.current.categories.map((c) => c.id)).toEqual(['b']);

    fake().answer(() => ({ error: { message: 'offline' } }));
    await act(() => result.current.refetch());
    expect(result.current.categories.map((c) => c.id)).toEqual(['b']);
    expect(result.current.loading).toBe(false);
  });

  it('requests nothing without a user', async () => {
    h.user = null;
    const { result } = renderHook(() => useCategories(), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.categories).toEqual([]);
    expect(fake().requests).toEqual([]);
    expect(await result.current.addCategory('Gym')).toBeUndefined();
    expect(await result.current.deleteCategory('a')).toEqual({ error: { message: 'Not signed in' } });
  });

  it("starts over for another user and drops the previous user's load", async () => {
    const late = deferred<Answer>();
    fake().answer(() => late.promise);
    const { result, rerender } = renderHook(() => useCategories(), { wrapper });
    await waitFor(() => expect(selects()).toHaveLength(1));
    h.user = { id: 'u2' };
    fake().answer(() => ({ data: [row('b', 'Gym', { user_id: 'u2' })] }));
    rerender();
    await waitFor(() => expect(result.current.categories.map((c) => c.id)).toEqual(['b']));
    expect(selects()[1]!.filters).toEqual({ user_id: 'u2' });
    await act(async () => late.resolve({ data: [row('a', 'Reading')] }));
    expect(result.current.categories.map((c) => c.id)).toEqual(['b']);
  });

  it('reloads on the change event and when the document becomes visible again', async () => {
    await loaded([]);
    await act(async () => void window.dispatchEvent(new Event('deep-work:categories-changed')));
    expect(selects()).toHaveLength(1);

    const visibility = vi.spyOn(document, 'visibilityState', 'get');
    visibility.mockReturnValue('hidden');
    await act(async () => void document.dispatchEvent(new Event('visibilitychange')));
    expect(selects()).toHaveLength(1);
    visibility.mockReturnValue('visible');
    await act(async () => void document.dispatchEvent(new Event('visibilitychange')));
    expect(selects()).toHaveLength(2);
    visibility.mockRestore();
  });
});

describe('adding', () => {
  it.each([
    ['deep work', { message: 'A category with this name already exists', code: 'CATEGORY_DUPLICATE' }],
    ['  GYM', { message: 'A category with this name already exists', code: 'CATEGORY_DUPLICATE' }],
    ['   ', { message: 'Category name is required' }],
  ])('refuses %j without any request', async (name, error) => {
    const { result } = await loaded([row('a', 'Deep Work ', { starter_key: 'deep_work' }), row('b', 'gym ')]);
    expect(await result.current.addCategory(name)).toEqual({ data: null, error });
    expect(fake().requests).toEqual([]);
  });

  it('inserts the trimmed name in the default colour, appends the stored row and announces the change', async () => {
    const { result } = await loaded([row('a', 'Reading')]);
    const stored = row('n', 'Gym');
    fake().answer((r) => (r.action === 'insert' ? { data: stored } : { data: [row('a', 'Reading'), stored] }));
    const changed = vi.fn();
    window.addEventListener('deep-work:categories-changed', changed);
    let answer: Awaited<ReturnType<typeof result.current.addCategory>>;
    await act(async () => {
      answer = await result.current.addCategory('  Gym ');
    });
    window.removeEventListener('deep-work:categories-changed', changed);
    expect(answer!).toEqual({ data: stored, error: null });
    expect(fake().requests[0]).toMatchObject({
      action: 'insert',
      values: { user_id: 'u1', name: 'Gym', color: '#6B6B6B' },
    });
    expect(changed).toHaveBeenCalledTimes(1);
    expect(result.current.categories.map((c) => c.id)).toEqual(['a', 'n']);
  });

  it("answers the backend's error and leaves the list alone", async () => {
    const { result } = await loaded([]);
    fake().answer(() => ({ error: { message: 'duplicate key value', code: '23505' } }));
    let answer: Awaited<ReturnType<typeof result.current.addCategory>>;
    await act(async () => {
      answer = await result.current.addCategory('Gym', '#112233');
    });
    expect(answer!).toEqual({ data: null, error: { message: 'duplicate key value', code: '23505' } });
    expect(fake().requests[0]!.values).toMatchObject({ color: '#112233' });
    expect(result.current.categories).toEqual([]);
  });
});

describe('deleting', () => {
  const list = [
    row('deep', 'Deep Work', { starter_key: 'deep_work' }),
    row('read', ' Reading '),
    row('own', 'Writing', { starter_key: 'writing' }),
    row('gym', 'Gym'),
  ];
  type Counts = Record<string, Answer>;
  // The reload that a successful delete triggers stays pending, so the list shows the local change.
  const answering = (counts: Counts, deleted: Answer) => (request: Request) => {
    if (request.action === 'delete') return deleted;
    if (request.action === 'select' && request.options?.head) return counts[request.table] ?? { count: 0 };
    return new Promise<Answer>(() => {});
  };

  it.each([
    ['deep', { message: 'Starter categories cannot be deleted', code: 'CATEGORY_PROTECTED' }],
    ['read', { message: 'Starter categories cannot be deleted', code: 'CATEGORY_PROTECTED' }],
    ['own', { message: 'Starter categories cannot be deleted', code: 'CATEGORY_PROTECTED' }],
    ['gone', { message: 'Category not found' }],
  ])('refuses %s without any request', async (id, error) => {
    const { result } = await loaded(list);
    expect(await result.current.deleteCategory(id)).toEqual({ error });
    expect(fake().requests).toEqual([]);
  });

  it('counts the four tables exactly and without rows, and refuses a category used by one completion only', async () => {
    const { result } = await loaded(list);
    fake().answer(answering({ weekly_task_completions: { count: 1 } }, { data: [{ id: 'gym' }] }));
    expect(await result.current.deleteCategory('gym')).toEqual({
      error: { message: 'Category is in use', code: 'CATEGORY_IN_USE' },
    });
    expect(fake().requests.map((r) => [r.table, r.options, r.filters])).toEqual([
      ['weekly_tasks', { count: 'exact', head: true }, { user_id: 'u1', category_id: 'gym' }],
      ['focus_sessions', { count: 'exact', head: true }, { user_id: 'u1', category_id: 'gym' }],
      ['study_cycle_items', { count: 'exact', head: true }, { category_id: 'gym' }],
      ['weekly_task_completions', { count: 'exact', head: true }, { user_id: 'u1', category_id: 'gym' }],
    ]);
    expect(result.current.categories).toHaveLength(4);
  });

  it.each([
    [
      'the first failed count, in table order',
      { focus_sessions: { error: { message: 'second' } }, study_cycle_items: { error: { message: 'third' } } },
      { data: [{ id: 'gym' }] },
      { message: 'second' },
    ],
    [
      'a failed delete (a missing count is 0)',
      { weekly_tasks: { count: null } },
      { error: { message: 'denied', code: '42501' } },
      { message: 'denied', code: '42501' },
    ],
    ['a delete that removed nothing', {}, { data: [] }, { message: 'The selected category was not deleted' }],
  ])('answers %s and keeps the list', async (_case, counts: Counts, deleted: Answer, error) => {
    const { result } = await loaded(list);
    fake().answer(answering(counts, deleted));
    let answer: Awaited<ReturnType<typeof result.current.deleteCategory>>;
    await act(async () => {
      answer = await result.current.deleteCategory('gym');
    });
    expect(answer!).toEqual({ error });
    expect(result.current.categories).toHaveLength(4);
  });

  it('deletes the row of this id and owner, removes it and announces the change', async () => {
    const { result } = await loaded(list);
    const changed = vi.fn();
    window.addEventListener('deep-work:categories-changed', changed);
    fake().answer(answering({}, { data: [{ id: 'gym' }] }));
    let answer: Awaited<ReturnType<typeof result.current.deleteCategory>>;
    await act(async () => {
      answer = await result.current.deleteCategory('gym');
    });
    window.removeEventListener('deep-work:categories-changed', changed);
    expect(answer!).toEqual({ error: null });
    expect(fake().requests.find((r) => r.action === 'delete')).toMatchObject({
      filters: { id: 'gym', user_id: 'u1' },
      columns: 'id',
    });
    expect(changed).toHaveBeenCalledTimes(1);
    expect(result.current.categories.map((c) => c.id)).not.toContain('gym');
  });
});
