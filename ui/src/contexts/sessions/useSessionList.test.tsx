import { act, renderHook, waitFor } from '@testing-library/react';
import type { User } from '@supabase/supabase-js';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FocusSession } from '../../data/focusSessions';
import { useSessionList, type SessionListRange } from './useSessionList';

interface Request {
  op: string;
  values?: Record<string, unknown>;
  filters: Array<[string, string, unknown]>;
  select?: string;
}

// A stand-in client: every request is recorded and answered by `answer`.
const h = vi.hoisted(() => ({
  user: null as { id: string } | null,
  requests: [] as Request[],
  answer: (_request: Request): { data: unknown; error: unknown } => ({ data: [], error: null }),
}));
vi.mock('../auth/AuthContext', () => ({ useAuth: () => ({ user: h.user as User | null }) }));
vi.mock('../../data/supabaseClient', () => ({
  supabase: () => ({
    from: () => {
      const request: Request = { op: 'select', filters: [] };
      const chain = {
        select(columns: string) {
          if (request.op === 'select') h.requests.push(request);
          request.select = columns;
          return chain;
        },
        insert(values: Record<string, unknown>) {
          request.op = 'insert';
          request.values = values;
          h.requests.push(request);
          return chain;
        },
        delete() {
          request.op = 'delete';
          h.requests.push(request);
          return chain;
        },
        eq: (column: string, value: unknown) => (request.filters.push([column, 'eq', value]), chain),
        gte: (column: string, value: unknown) => (request.filters.push([column, 'gte', value]), chain),
        lte: (column: string, value: unknown) => (request.filters.push([column, 'lte', value]), chain),
        order: () => chain,
        single: () => chain,
        then: (resolve: (value: unknown) => unknown) => Promise.resolve(h.answer(request)).then(resolve),
      };
      return chain;
    },
  }),
}));

const row = (id: string, startedAt: string): FocusSession => ({
  id,
  duration_minutes: 25,
  session_type: 'pomodoro',
  started_at: startedAt,
  ended_at: startedAt,
  is_manual: false,
  notes: null,
  category_id: 'c1',
  categories: { name: 'Reading', color: '#718DA4' },
});

const reads = () => h.requests.filter((request) => request.op === 'select');
const originalZone = process.env.TZ;

beforeAll(() => {
  // A zone away from UTC, so local midnight and UTC midnight differ.
  process.env.TZ = 'America/Sao_Paulo';
});
afterAll(() => {
  process.env.TZ = originalZone;
});
beforeEach(() => {
  h.user = { id: 'u1' };
  h.requests = [];
  h.answer = () => ({ data: [], error: null });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('session list', () => {
  it('reads the range cut to the whole minute, once per minute, and again on refetch', async () => {
    h.answer = () => ({ data: [row('s1', '2026-03-02T10:05:00.000Z')], error: null });
    const { result, rerender } = renderHook((range: SessionListRange) => useSessionList(range), {
      initialProps: { from: new Date('2026-03-02T10:00:30.500Z'), to: new Date('2026-03-02T10:15:42.000Z') },
    });
    expect(result.current.loading).toBe(true);
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.sessions.map((s) => s.id)).toEqual(['s1']);
    expect(reads()[0]!.filters).toEqual([
      ['user_id', 'eq', 'u1'],
      ['started_at', 'gte', '2026-03-02T10:00:00.000Z'],
      ['started_at', 'lte', '2026-03-02T10:15:00.000Z'],
    ]);

    rerender({ from: new Date('2026-03-02T10:00:59.000Z'), to: new Date('2026-03-02T10:15:59.999Z') });
    await act(async () => {});
    expect(reads()).toHaveLength(1);

    await act(() => result.current.refetch());
    expect(reads()).toHaveLength(2);
  });

  it('keeps the list when a read fails, and is empty and idle without a user', async () => {
    h.answer = () => ({ data: [row('s1', '2026-03-02T10:05:00.000Z')], error: null });
    const { result } = renderHook(() => useSessionList());
    await waitFor(() => expect(result.current.sessions).toHaveLength(1));
    h.answer = () => ({ data: null, error: { message: 'offline' } });
    await act(() => result.current.refetch());
    expect(result.current.sessions).toHaveLength(1);
    expect(result.current.loading).toBe(false);

    h.user = null;
    const signedOut = renderHook(() => useSessionList());
    expect(signedOut.result.current).toMatchObject({ sessions: [], loading: false });
  });

  it('logs a manual session from local midnight of its day and puts it first', async () => {
    const { result } = renderHook(() => useSessionList());
    await waitFor(() => expect(result.current.loading).toBe(false));
    h.answer = (request) =>
      request.op === 'insert' ? { data: { id: 'new', ...request.values }, error: null } : { data: [], error: null };

    const saved = await act(() =>
      result.current.addManualSession({ categoryId: 'c1', durationMinutes: 30, date: '2026-03-04', notes: '  ' }),
    );
    expect(saved.error).toBeNull();
    expect(h.requests.find((request) => request.op === 'insert')!.values).toEqual({
      user_id: 'u1',
      category_id: 'c1',
      session_type: 'manual',
      duration_minutes: 30,
      started_at: '2026-03-04T03:00:00.000Z',
      ended_at: '2026-03-04T03:30:00.000Z',
      is_manual: true,
      notes: null,
    });
    expect(result.current.sessions.map((s) => s.id)).toEqual(['new']);
  });

  it('refuses a manual session without a user or a category, and deletes only on success', async () => {
    const { result } = renderHook(() => useSessionList());
    await waitFor(() => expect(result.current.loading).toBe(false));
    const input = { categoryId: null, durationMinutes: 30, date: '2026-03-04' };
    expect((await result.current.addManualSession(input)).error).toEqual({
      message: 'Category is required',
      code: 'CATEGORY_REQUIRED',
    });

    const listed = [row('s1', '2026-03-02T10:05:00.000Z'), row('s2', '2026-03-02T09:00:00.000Z')];
    h.answer = () => ({ data: listed, error: null });
    await act(() => result.current.refetch());
    h.answer = () => ({ data: null, error: { message: 'denied' } });
    expect((await act(() => result.current.deleteSession('s1'))).error).toEqual({ message: 'denied' });
    h.answer = () => ({ data: null, error: null });
    await act(() => result.current.deleteSession('s1'));
    expect(result.current.sessions.map((s) => s.id)).toEqual(['s2']);
    expect(h.requests.filter((r) => r.op === 'delete').at(-1)!.filters).toEqual([
      ['id', 'eq', 's1'],
      ['user_id', 'eq', 'u1'],
    ]);

    h.user = null;
    const signedOut = renderHook(() => useSessionList());
    expect((await signedOut.result.current.addManualSession({ ...input, categoryId: 'c1' })).error).toEqual({
      message: 'Not signed in',
    });
    expect((await signedOut.result.current.deleteSession('s2')).error).toEqual({ message: 'Not signed in' });
  });
});
