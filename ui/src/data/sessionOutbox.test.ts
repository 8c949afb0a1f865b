import { afterEach, describe, expect, it, vi } from 'vitest';
import { classifyFailure, createSessionOutbox, outboxKey } from './sessionOutbox';
import { fakeSessionBackend, sessionRow } from './sessionOutbox.fixture';

const MORNING = '2026-03-02T09:00:00.000Z';
const NOON = '2026-03-02T12:00:00.000Z';

function setUp(mode: Parameters<typeof fakeSessionBackend>[0]) {
  const backend = fakeSessionBackend(mode);
  const outbox = createSessionOutbox({ userId: 'u1', insert: backend.insert });
  return { backend, outbox };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe('session outbox', () => {
  it.each([
    ['no answer', 'retry', { error: { message: 'fetch failed', code: '' }, status: 0 }],
    ['server fault', 'retry', { error: { message: 'x', code: 'XX000' }, status: 500 }],
    ['database unavailable', 'retry', { error: { message: 'x', code: 'PGRST000' }, status: 503 }],
    ['lapsed sign-in', 'retry', { error: { message: 'JWT expired', code: 'PGRST301' }, status: 401 }],
    ['rate limit', 'retry', { error: { message: 'slow down' }, status: 429 }],
    ['check violation', 'drop', { error: { message: 'x', code: '23514' }, status: 400 }],
    ['row security', 'drop', { error: { message: 'x', code: '42501' }, status: 403 }],
    ['unknown category', 'drop', { error: { message: 'x', code: '23503' }, status: 409 }],
    ['already stored', 'stored', { error: { message: 'x', code: '23505' }, status: 409 }],
  ] as const)('treats %s as %s', (_name, kind, outcome) => {
    expect(classifyFailure(outcome)).toBe(kind);
  });

  it('keeps a session the backend did not take and stores it exactly once when it is back', async () => {
    const { backend, outbox } = setUp('offline');
    const result = await outbox.submit(sessionRow(MORNING));
    expect(result.error).toMatchObject({ message: 'TypeError: fetch failed' });
    expect(JSON.parse(localStorage.getItem(outboxKey('u1'))!)).toEqual([sessionRow(MORNING)]);

    await outbox.flush(); // still offline: nothing lost
    expect(outbox.pending()).toHaveLength(1);

    backend.mode = 'up';
    await outbox.flush();
    await outbox.flush();
    expect(backend.rows).toEqual([sessionRow(MORNING)]);
    expect(outbox.pending()).toEqual([]);
    expect(localStorage.getItem(outboxKey('u1'))).toBeNull();
  });

  it('counts a session whose first answer was lost as stored when the retry meets the copy', async () => {
    const { backend, outbox } = setUp('lost-answer');
    await outbox.submit(sessionRow(MORNING));
    expect(outbox.pending()).toHaveLength(1);

    backend.mode = 'up';
    await outbox.flush();
    expect(backend.rows).toHaveLength(1);
    expect(outbox.pending()).toEqual([]);
  });

  it('drops a session the backend refuses as invalid, with a console error, and goes on', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { backend, outbox } = setUp('invalid');
    const refused = await outbox.submit(sessionRow(MORNING));
    expect(refused.error).toMatchObject({ code: '23514' });
    expect(outbox.pending()).toEqual([]);
    expect(log).toHaveBeenCalledTimes(1);

    // A waiting session that has become invalid does not block the ones behind it.
    backend.mode = 'offline';
    await outbox.submit(sessionRow(MORNING));
    await outbox.submit(sessionRow(NOON));
    let calls = 0;
    const picky = createSessionOutbox({
      userId: 'u1',
      insert: async (row) => {
        calls += 1;
        return calls === 1 ? { error: { message: 'bad', code: '22P02' }, status: 400 } : backend.insert(row);
      },
    });
    backend.mode = 'up';
    await picky.flush();
    expect(backend.rows.map((row) => row.started_at)).toEqual([NOON]);
    expect(picky.pending()).toEqual([]);
    expect(log).toHaveBeenCalledTimes(2);
  });

  it('sends waiting sessions after a later insert gets through, when back online and on the next start', async () => {
    const { backend, outbox } = setUp('offline');
    await outbox.submit(sessionRow(MORNING));

    backend.mode = 'up';
    await outbox.submit(sessionRow(NOON));
    await vi.waitFor(() => expect(outbox.pending()).toEqual([]));
    expect(backend.rows.map((row) => row.started_at)).toEqual([NOON, MORNING]);

    backend.mode = 'fault';
    await outbox.submit(sessionRow('2026-03-02T15:00:00.000Z'));
    const stop = outbox.start();
    backend.mode = 'up';
    window.dispatchEvent(new Event('online'));
    await vi.waitFor(() => expect(backend.rows).toHaveLength(3));
    stop();

    backend.mode = 'offline';
    await outbox.submit(sessionRow('2026-03-02T18:00:00.000Z'));
    backend.mode = 'up';
    const restarted = createSessionOutbox({ userId: 'u1', insert: backend.insert });
    const stopAgain = restarted.start();
    await vi.waitFor(() => expect(backend.rows).toHaveLength(4));
    stopAgain();
  });

  it.each([
    ['the row policy', 403, '42501'],
    ['the category reference', 409, '23503'],
  ])('stores a session whose category was deleted, refused by %s, without it', async (_name, status, code) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { backend, outbox } = setUp('offline');
    await outbox.submit(sessionRow(MORNING));
    backend.deletedCategories.add('c1');
    backend.categoryRefusal = { status, code };
    backend.mode = 'up';
    await outbox.flush();
    expect(backend.rows).toEqual([sessionRow(MORNING, { category_id: null })]);
    expect(outbox.pending()).toEqual([]);

    expect(await outbox.submit(sessionRow(NOON))).toEqual({ data: null, error: null });
    expect(backend.rows.map((row) => [row.started_at, row.category_id])).toEqual([
      [MORNING, null],
      [NOON, null],
    ]);
    expect(log).not.toHaveBeenCalled();
  });

  it('keeps the category-less copy when the second try cannot get through yet', async () => {
    const { backend, outbox } = setUp('offline');
    await outbox.submit(sessionRow(MORNING));
    backend.deletedCategories.add('c1');
    backend.mode = 'up';
    const flaky = createSessionOutbox({
      userId: 'u1',
      insert: async (row) =>
        row.category_id === null
          ? { error: { message: 'fetch failed', code: '' }, status: 0 }
          : backend.insert(row),
    });
    await flaky.flush();
    expect(flaky.pending()).toEqual([sessionRow(MORNING, { category_id: null })]);
    await outbox.flush();
    expect(backend.rows).toEqual([sessionRow(MORNING, { category_id: null })]);
  });

  it('stops sending when it is stopped, after the request under way', async () => {
    const { backend, outbox: earlier } = setUp('offline');
    await earlier.submit(sessionRow(MORNING));
    await earlier.submit(sessionRow(NOON));
    backend.mode = 'up';
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const outbox = createSessionOutbox({
      userId: 'u1',
      insert: async (row) => {
        await held;
        return backend.insert(row);
      },
    });
    const stop = outbox.start();
    stop();
    release();
    await outbox.flush();
    expect(backend.rows.map((row) => row.started_at)).toEqual([MORNING]);
    expect(outbox.pending().map((row) => row.started_at)).toEqual([NOON]);

    // Stopped while a refusal was on its way (the sign-in may have ended): the session stays.
    backend.mode = 'invalid';
    const again = outbox.start();
    again();
    await outbox.flush();
    expect(outbox.pending()).toHaveLength(1);
  });

  it('never runs two flushes at once', async () => {
    const { backend, outbox } = setUp('offline');
    await outbox.submit(sessionRow(MORNING));
    await outbox.submit(sessionRow(NOON));
    backend.mode = 'up';
    backend.attempts = 0;
    await Promise.all([outbox.flush(), outbox.flush(), outbox.flush()]);
    expect(backend.rows).toHaveLength(2);
    expect(backend.attempts).toBe(2);
  });

  it('keeps each user to their own outbox', async () => {
    const { outbox } = setUp('offline');
    await outbox.submit(sessionRow(MORNING));
    const other = createSessionOutbox({ userId: 'u2', insert: fakeSessionBackend('up').insert });
    expect(other.pending()).toEqual([]);
    expect(outbox.pending()).toHaveLength(1);
  });
});
