import { supabase } from './supabaseClient';
import type { GoalConfig, Json, ProfileRow } from './types';

export const PROFILE_COLUMNS = 'id, display_name, daily_target_minutes, goal_config, has_avatar, avatar_version';

export interface DataError {
  message: string;
  details?: string | null;
  hint?: string | null;
  code?: string | null;
}

export type DataResult<T> = { data: T; error: null } | { data: null; error: DataError };

export function logBackendError(context: string, error: DataError): void {
  console.error(context, {
    message: error.message,
    details: error.details ?? null,
    hint: error.hint ?? null,
    code: error.code ?? null,
  });
}

export async function fetchProfile(userId: string): Promise<DataResult<ProfileRow>> {
  try {
    const { data, error } = await supabase()
      .from('profiles')
      .select(PROFILE_COLUMNS)
      .eq('id', userId)
      .single();
    if (error || !data) return { data: null, error: error ?? { message: 'Profile not found' } };
    return { data: data as ProfileRow, error: null };
  } catch (reason) {
    return { data: null, error: { message: reason instanceof Error ? reason.message : String(reason) } };
  }
}

export async function saveGoalConfig(userId: string, goal: GoalConfig): Promise<DataResult<ProfileRow>> {
  const values: { goal_config: Json; daily_target_minutes?: number } = {
    goal_config: goal as unknown as Json,
  };
  if (goal.mode === 'fixed') values.daily_target_minutes = goal.fixedMinutes;
  try {
    const { data, error } = await supabase()
      .from('profiles')
      .update(values)
      .eq('id', userId)
      .select(PROFILE_COLUMNS)
      .single();
    if (error || !data) return { data: null, error: error ?? { message: 'Profile not updated' } };
    return { data: data as ProfileRow, error: null };
  } catch (reason) {
    return { data: null, error: { message: reason instanceof Error ? reason.message : String(reason) } };
  }
}

export async function ensureUserBootstrap(): Promise<{ error: DataError | null }> {
  try {
    const { error } = await supabase().rpc('ensure_my_user_bootstrap');
    return { error: error ?? null };
  } catch (reason) {
    return { error: { message: reason instanceof Error ? reason.message : String(reason) } };
  }
}
