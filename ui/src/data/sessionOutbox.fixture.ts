import type { FocusSessionInsert, WriteOutcome } from './focusSessions';

/** How the stand-in backend answers the next inserts. */
export type BackendMode =
  | 'up'
  | 'offline' // no answer, nothing stored
  | 'lost-answer' // stored, but the answer never arrives
  | 'fault' // 503, nothing stored
  | 'invalid'; // 400, nothing stored

/**
 * A `focus_sessions` table behind an insert function, with the database's rule that a session is
 * stored once per owner, type and start instant. A row naming a category in `deletedCategories` gets
 * `categoryRefusal` (by default the row policy's 403).
 */
export function fakeSessionBackend(initial: BackendMode = 'up') {
  const rows: FocusSessionInsert[] = [];
  const backend = {
    mode: initial,
    rows,
    attempts: 0,
    deletedCategories: new Set<string>(),
    categoryRefusal: { status: 403, code: '42501' },
    async insert(row: FocusSessionInsert): Promise<WriteOutcome> {
      backend.attempts += 1;
      await Promise.resolve();
      const mode = backend.mode;
      if (mode === 'offline') return { error: { message: 'TypeError: fetch failed', code: '' }, status: 0 };
      if (mode === 'fault') return { error: { message: 'Database connection error', code: 'PGRST000' }, status: 503 };
      if (mode === 'invalid') {
        return { error: { message: 'new row violates check constraint', code: '23514' }, status: 400 };
      }
      if (row.category_id !== null && backend.deletedCategories.has(row.category_id)) {
        const { status, code } = backend.categoryRefusal;
        return { error: { message: 'new row violates row-level security policy', code }, status };
      }
      const copy = rows.some(
        (stored) =>
          stored.user_id === row.user_id &&
          stored.session_type === row.session_type &&
          Date.parse(stored.started_at) === Date.parse(row.started_at),
      );
      if (copy) return { error: { message: 'duplicate key value', code: '23505' }, status: 409 };
      rows.push(row);
      if (mode === 'lost-answer') return { error: { message: 'TypeError: fetch failed', code: '' }, status: 0 };
      return { error: null, status: 201 };
    },
  };
  return backend;
}

export function sessionRow(startedAt: string, extra: Partial<FocusSessionInsert> = {}): FocusSessionInsert {
  return {
    user_id: 'u1',
    category_id: 'c1',
    session_type: 'pomodoro',
    duration_minutes: 25,
    started_at: startedAt,
    ended_at: new Date(Date.parse(startedAt) + 25 * 60_000).toISOString(),
    is_manual: false,
    notes: null,
    cycle_id: null,
    ...extra,
  };
}
