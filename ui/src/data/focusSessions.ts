import { supabase } from './supabaseClient';
import type { DataError } from './profiles';
import type { FocusSessionRow, SessionType } from './types';

/** The columns of every focus session read, with the linked category's name and colour. */
export const FOCUS_SESSION_COLUMNS =
  'id, duration_minutes, session_type, started_at, ended_at, is_manual, notes, category_id, categories(name, color)';

/** A focus session as the screens read it. */
export interface FocusSession {
  id: string;
  duration_minutes: number;
  session_type: string;
  started_at: string;
  ended_at: string;
  is_manual: boolean;
  notes: string | null;
  category_id: string | null;
  categories: { name: string; color: string } | null;
}

/** The values of one recorded (timer or study-cycle) session row. */
export type FocusSessionInsert = Omit<FocusSessionRow, 'id'> & { session_type: SessionType };

/** A write's error together with the HTTP status it came with (0: no answer reached us). */
export interface WriteOutcome {
  error: DataError | null;
  status: number;
}

export interface SessionRange {
  from?: string | null;
  to?: string | null;
}

export { roundMinutes } from './roundMinutes';

/** An instant cut down to the whole minute, as ISO-8601 UTC; null when it is not a readable time. */
export function cutToMinute(value: Date | string | number): string | null {
  const time = value instanceof Date ? value.getTime() : new Date(value).getTime();
  if (!Number.isFinite(time)) return null;
  return new Date(time - (((time % 60_000) + 60_000) % 60_000)).toISOString();
}

function thrown(reason: unknown): DataError {
  return { message: reason instanceof Error ? reason.message : String(reason) };
}

/** Inserts one recorded session without reading it back. */
export async function insertFocusSession(row: FocusSessionInsert): Promise<WriteOutcome> {
  try {
    const { error, status } = await supabase().from('focus_sessions').insert(row);
    return { error: error ?? null, status };
  } catch (reason) {
    return { error: thrown(reason), status: 0 };
  }
}

export interface ManualSessionInsert {
  user_id: string;
  category_id: string;
  duration_minutes: number;
  started_at: string;
  ended_at: string;
  notes: string | null;
}

/** Inserts a hand-entered session and reads the stored row back. */
export async function insertManualSession(values: ManualSessionInsert) {
  try {
    const { data, error } = await supabase()
      .from('focus_sessions')
      .insert({ ...values, session_type: 'manual', is_manual: true })
      .select(FOCUS_SESSION_COLUMNS)
      .single();
    if (error || !data) return { data: null, error: error ?? { message: 'Session not stored' } };
    return { data: data as unknown as FocusSession, error: null };
  } catch (reason) {
    return { data: null, error: thrown(reason) };
  }
}

/** The user's sessions whose start lies in the range (bounds included), newest first. */
export async function fetchFocusSessions(userId: string, range: SessionRange = {}) {
  try {
    let query = supabase().from('focus_sessions').select(FOCUS_SESSION_COLUMNS).eq('user_id', userId);
    if (range.from) query = query.gte('started_at', range.from);
    if (range.to) query = query.lte('started_at', range.to);
    const { data, error } = await query.order('started_at', { ascending: false });
    if (error || !data) return { data: null, error: error ?? { message: 'Sessions not read' } };
    return { data: data as unknown as FocusSession[], error: null };
  } catch (reason) {
    return { data: null, error: thrown(reason) };
  }
}

export async function deleteFocusSession(userId: string, id: string): Promise<{ error: DataError | null }> {
  try {
    const { error } = await supabase().from('focus_sessions').delete().eq('id', id).eq('user_id', userId);
    return { error: error ?? null };
  } catch (reason) {
    return { error: thrown(reason) };
  }
}
