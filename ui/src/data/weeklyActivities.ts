import type { DataError, DataResult } from './profiles';
import { supabase } from './supabaseClient';
import type { WeeklyActivity } from './weeklyActivityRules';

/** The columns of every weekly activity read, with the linked category's name and colour. */
export const WEEKLY_ACTIVITY_COLUMNS =
  'id, title, day_of_week, position, is_completed, category_id, target_minutes, start_time, categories(name, color)';

export interface WeeklyActivityValues {
  title: string;
  day_of_week: number;
  position: number;
  category_id: string;
  target_minutes: number;
  start_time: string | null;
}

export type WriteResult = { error: DataError | null };

export function thrownError(reason: unknown): DataError {
  return { message: reason instanceof Error ? reason.message : String(reason) };
}

/** Runs a request; a thrown failure becomes an error value like any other. */
export async function guarded<T>(run: () => Promise<T>, fallback: (error: DataError) => T): Promise<T> {
  try {
    return await run();
  } catch (reason) {
    return fallback(thrownError(reason));
  }
}

/** The user's activities by weekday, position and creation. */
export function fetchWeeklyActivities(userId: string): Promise<DataResult<WeeklyActivity[]>> {
  return guarded<DataResult<WeeklyActivity[]>>(
    async () => {
      const { data, error } = await supabase()
        .from('weekly_tasks')
        .select(WEEKLY_ACTIVITY_COLUMNS)
        .eq('user_id', userId)
        .order('day_of_week', { ascending: true })
        .order('position', { ascending: true })
        .order('created_at', { ascending: true });
      if (error) return { data: null, error };
      return { data: (data ?? []) as unknown as WeeklyActivity[], error: null };
    },
    (error) => ({ data: null, error }),
  );
}

export function insertWeeklyActivity(userId: string, values: WeeklyActivityValues): Promise<DataResult<WeeklyActivity>> {
  return guarded<DataResult<WeeklyActivity>>(
    async () => {
      const { data, error } = await supabase()
        .from('weekly_tasks')
        .insert({ user_id: userId, ...values })
        .select(WEEKLY_ACTIVITY_COLUMNS)
        .single();
      if (error) return { data: null, error };
      return { data: data as unknown as WeeklyActivity, error: null };
    },
    (error) => ({ data: null, error }),
  );
}

export function updateWeeklyActivity(
  userId: string,
  id: string,
  values: WeeklyActivityValues,
): Promise<DataResult<WeeklyActivity>> {
  return guarded<DataResult<WeeklyActivity>>(
    async () => {
      const { data, error } = await supabase()
        .from('weekly_tasks')
        .update(values)
        .eq('id', id)
        .eq('user_id', userId)
        .select(WEEKLY_ACTIVITY_COLUMNS)
        .single();
      if (error) return { data: null, error };
      return { data: data as unknown as WeeklyActivity, error: null };
    },
    (error) => ({ data: null, error }),
  );
}

export function setWeeklyActivityCompleted(userId: string, id: string, completed: boolean): Promise<WriteResult> {
  return guarded<WriteResult>(
    async () => {
      const { error } = await supabase()
        .from('weekly_tasks')
        .update({ is_completed: completed })
        .eq('id', id)
        .eq('user_id', userId);
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}

/** Clears the completion flag of every completed activity of the user; the log stays. */
export function resetWeeklyCompletions(userId: string): Promise<WriteResult> {
  return guarded<WriteResult>(
    async () => {
      const { error } = await supabase()
        .from('weekly_tasks')
        .update({ is_completed: false })
        .eq('user_id', userId)
        .eq('is_completed', true);
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}

/** Deletes one activity and answers the ids the backend reports as deleted. */
export function deleteWeeklyActivity(userId: string, id: string): Promise<DataResult<string[]>> {
  return guarded<DataResult<string[]>>(
    async () => {
      const { data, error } = await supabase()
        .from('weekly_tasks')
        .delete()
        .eq('id', id)
        .eq('user_id', userId)
        .select('id');
      if (error) return { data: null, error };
      return { data: ((data ?? []) as Array<{ id: string }>).map((row) => row.id), error: null };
    },
    (error) => ({ data: null, error }),
  );
}

/** One log row per completion of a weekly activity or a daily task. */
export interface CompletionLogEntry {
  task_id: string | null;
  title: string;
  category_id: string | null;
  notes?: string | null;
}

/** Daily tasks read back the log row's id and time; weekly activities only need success. */
export function insertCompletionLog(
  userId: string,
  entry: CompletionLogEntry,
  readBack = false,
): Promise<WriteResult> {
  return guarded<WriteResult>(
    async () => {
      const insert = supabase()
        .from('weekly_task_completions')
        .insert({ user_id: userId, ...entry });
      const { error } = readBack ? await insert.select('id, completed_at').single() : await insert;
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}

/** Renumbers one day in a single server-side step; `ids` must name every activity of the day. */
export function reorderWeeklyActivities(day: number, ids: string[]): Promise<WriteResult> {
  return guarded<WriteResult>(
    async () => {
      const { error } = await supabase().rpc('reorder_weekly_activities', {
        p_day_of_week: day,
        p_activity_ids: ids,
      });
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}

/** Moves one activity to another day and renumbers both days in a single server-side step. */
export function moveWeeklyActivity(args: {
  id: string;
  sourceDay: number;
  destinationDay: number;
  sourceIds: string[];
  destinationIds: string[];
}): Promise<WriteResult> {
  return guarded<WriteResult>(
    async () => {
      const { error } = await supabase().rpc('move_weekly_activity', {
        p_activity_id: args.id,
        p_source_day: args.sourceDay,
        p_destination_day: args.destinationDay,
        p_source_activity_ids: args.sourceIds,
        p_destination_activity_ids: args.destinationIds,
      });
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}
