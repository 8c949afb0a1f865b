import { roundMinutes, type FocusSessionInsert } from '../../data/focusSessions';
import type { FocusSessionRecord } from '../timerServices';

/** The row a recorded session becomes, or null when there is nothing to store. */
export function recordedRow(userId: string, session: FocusSessionRecord): FocusSessionInsert | null {
  // Below half a hundredth of a minute nothing is left after rounding, and the table holds no empty
  // sessions.
  const minutes = session.durationMinutes > 0 ? roundMinutes(session.durationMinutes) : 0;
  if (!(minutes > 0)) return null;
  return {
    user_id: userId,
    category_id: session.categoryId ?? null,
    session_type: session.sessionType,
    duration_minutes: minutes,
    started_at: session.startedAt,
    ended_at: session.endedAt,
    is_manual: session.isManual ?? false,
    notes: session.notes ?? null,
    cycle_id: session.cycleId ?? null,
  };
}
