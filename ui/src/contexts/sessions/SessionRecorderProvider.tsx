import { useCallback, useEffect, useMemo, type ReactNode } from 'react';
import type { FocusSessionInsert, WriteOutcome } from '../../data/focusSessions';
import { createSessionOutbox } from '../../data/sessionOutbox';
import { useAuth } from '../auth/AuthContext';
import {
  SessionRecorderContext,
  type FocusSessionRecord,
  type RecordResult,
  type SessionRecorder,
} from '../timerServices';
import { recordedRow } from './recordedRow';

const NOTHING_WRITTEN: RecordResult = { data: null, error: null };

export interface SessionRecorderProviderProps {
  children: ReactNode;
  /** The insert used for every attempt (a stable function); tests hand in a stand-in backend. */
  insert?: (row: FocusSessionInsert) => Promise<WriteOutcome>;
}

/**
 * Stores finished focus time for the signed-in user. An insert that fails on the way waits in the
 * user's outbox and goes out again when this service starts, when the browser comes back online and
 * after the next session that does get through; callers need not wait for the answer.
 */
export function SessionRecorderProvider({ children, insert }: SessionRecorderProviderProps) {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const outbox = useMemo(() => (userId ? createSessionOutbox({ userId, insert }) : null), [userId, insert]);

  useEffect(() => outbox?.start(), [outbox]);

  const record = useCallback(
    async (session: FocusSessionRecord): Promise<RecordResult> => {
      if (!outbox || !userId) return NOTHING_WRITTEN;
      const row = recordedRow(userId, session);
      if (!row) return NOTHING_WRITTEN;
      return outbox.submit(row);
    },
    [outbox, userId],
  );

  const recorder = useMemo<SessionRecorder>(() => ({ record }), [record]);
  return <SessionRecorderContext.Provider value={recorder}>{children}</SessionRecorderContext.Provider>;
}
