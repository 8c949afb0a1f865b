import { useCallback, useEffect, useRef, useState } from 'react';
import {
  cutToMinute,
  deleteFocusSession,
  fetchFocusSessions,
  insertManualSession,
  type FocusSession,
} from '../../data/focusSessions';
import { logBackendError, type DataError } from '../../data/profiles';
import { useAuth } from '../auth/AuthContext';
import { localMidnight } from './dayKey';

export const CATEGORY_REQUIRED = 'CATEGORY_REQUIRED';

export interface SessionListRange {
  from?: Date | string | number | null;
  to?: Date | string | number | null;
}

export interface ManualSessionInput {
  categoryId: string | null;
  /** Whole minutes. */
  durationMinutes: number;
  /** A calendar day, "YYYY-MM-DD". */
  date: string;
  notes?: string | null;
}

export interface SessionListError {
  message: string;
  code?: string;
}

export interface SessionList {
  sessions: FocusSession[];
  loading: boolean;
  /** True when the last read failed (the list keeps what it held before). */
  failed: boolean;
  addManualSession: (
    input: ManualSessionInput,
  ) => Promise<{ data: FocusSession | null; error: SessionListError | DataError | null }>;
  deleteSession: (id: string) => Promise<{ error: SessionListError | DataError | null }>;
  refetch: () => Promise<void>;
}

const NOT_SIGNED_IN: SessionListError = { message: 'Not signed in' };

function bound(value: SessionListRange['from']): string | null {
  return value === null || value === undefined ? null : cutToMinute(value);
}

/**
 * The signed-in user's focus sessions whose start lies in the range, newest first. The bounds are cut
 * to the whole minute, so a range computed from "now" reads again only when the minute changes.
 */
export function useSessionList(range: SessionListRange = {}): SessionList {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const from = bound(range.from);
  const to = bound(range.to);
  const [sessions, setSessions] = useState<FocusSession[]>([]);
  const [loading, setLoading] = useState(userId !== null);
  const [failed, setFailed] = useState(false);

  const latest = useRef({ userId, from, to });
  latest.current = { userId, from, to };
  const requestCounter = useRef(0);

  const refetch = useCallback(async () => {
    const { userId: owner, from: lower, to: upper } = latest.current;
    const request = ++requestCounter.current;
    if (!owner) {
      setSessions([]);
      setLoading(false);
      return;
    }
    setLoading(true);
    const result = await fetchFocusSessions(owner, { from: lower, to: upper });
    // An answer for an earlier user or range is out of date; a failed read keeps the list.
    if (request !== requestCounter.current) return;
    if (result.data) setSessions(result.data);
    else logBackendError('[Veltumo] Could not read focus sessions.', result.error);
    setFailed(!result.data);
    setLoading(false);
  }, []);

  useEffect(() => {
    void refetch();
  }, [userId, from, to, refetch]);

  useEffect(
    () => () => {
      requestCounter.current += 1;
    },
    [],
  );

  const addManualSession = useCallback<SessionList['addManualSession']>(
    async ({ categoryId, durationMinutes, date, notes }) => {
      const owner = latest.current.userId;
      if (!owner) return { data: null, error: NOT_SIGNED_IN };
      if (!categoryId) return { data: null, error: { message: 'Category is required', code: CATEGORY_REQUIRED } };
      const start = localMidnight(date);
      const end = start ? new Date(start.getTime() + durationMinutes * 60_000) : null;
      if (!start || !end || Number.isNaN(end.getTime())) {
        return { data: null, error: { message: 'Invalid date or duration' } };
      }
      const text = notes?.trim() ?? '';
      const result = await insertManualSession({
        user_id: owner,
        category_id: categoryId,
        duration_minutes: durationMinutes,
        started_at: start.toISOString(),
        ended_at: end.toISOString(),
        notes: text === '' ? null : text,
      });
      if (result.error) {
        logBackendError('[Veltumo] Could not save a manual session.', result.error);
        return result;
      }
      const stored = result.data;
      if (latest.current.userId === owner) setSessions((list) => [stored, ...list]);
      return result;
    },
    [],
  );

  const deleteSession = useCallback<SessionList['deleteSession']>(async (id) => {
    const owner = latest.current.userId;
    if (!owner) return { error: NOT_SIGNED_IN };
    const { error } = await deleteFocusSession(owner, id);
    if (error) {
      logBackendError('[Veltumo] Could not delete a focus session.', error);
      return { error };
    }
    if (latest.current.userId === owner) setSessions((list) => list.filter((session) => session.id !== id));
    return { error: null };
  }, []);

  return {
    sessions: userId ? sessions : [],
    loading: userId ? loading : false,
    failed: userId ? failed : false,
    addManualSession,
    deleteSession,
    refetch,
  };
}
