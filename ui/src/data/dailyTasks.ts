import type { DataResult } from './profiles';
import { supabase } from './supabaseClient';
import type { DailyTask } from './dailyTaskRules';
import type { Json, Priority, Subtask } from './types';
import { thrownError, type WriteResult } from './weeklyActivities';

export const DAILY_TASK_COLUMNS = 'id, title, is_completed, notes, priority, subtasks, created_at';

export interface DailyTaskValues {
  title: string;
  notes: string | null;
  priority: Priority;
  subtasks: Subtask[];
}

async function attempt<T>(run: () => Promise<T>, fallback: (error: { message: string }) => T): Promise<T> {
  try {
    return await run();
  } catch (reason) {
    return fallback(thrownError(reason));
  }
}

export function fetchDailyTasks(userId: string): Promise<DataResult<DailyTask[]>> {
  return attempt<DataResult<DailyTask[]>>(
    async () => {
      const { data, error } = await supabase()
        .from('daily_tasks')
        .select(DAILY_TASK_COLUMNS)
        .eq('user_id', userId)
        .order('created_at', { ascending: true });
      return error ? { data: null, error } : { data: (data ?? []) as DailyTask[], error: null };
    },
    (error) => ({ data: null, error }),
  );
}

export function insertDailyTask(userId: string, title: string): Promise<DataResult<DailyTask>> {
  return attempt<DataResult<DailyTask>>(
    async () => {
      const { data, error } = await supabase()
        .from('daily_tasks')
        .insert({ user_id: userId, title })
        .select(DAILY_TASK_COLUMNS)
        .single();
      return error ? { data: null, error } : { data: data as DailyTask, error: null };
    },
    (error) => ({ data: null, error }),
  );
}

export function updateDailyTask(userId: string, id: string, values: DailyTaskValues): Promise<DataResult<DailyTask>> {
  return attempt<DataResult<DailyTask>>(
    async () => {
      const { data, error } = await supabase()
        .from('daily_tasks')
        .update({ ...values, subtasks: values.subtasks as unknown as Json })
        .eq('id', id)
        .eq('user_id', userId)
        .select(DAILY_TASK_COLUMNS)
        .single();
      return error ? { data: null, error } : { data: data as DailyTask, error: null };
    },
    (error) => ({ data: null, error }),
  );
}

export function completeDailyTask(userId: string, id: string): Promise<WriteResult> {
  return attempt<WriteResult>(
    async () => {
      const { error } = await supabase().from('daily_tasks').update({ is_completed: true }).eq('id', id).eq('user_id', userId);
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}

export function deleteDailyTask(userId: string, id: string): Promise<DataResult<string[]>> {
  return attempt<DataResult<string[]>>(
    async () => {
      const { data, error } = await supabase().from('daily_tasks').delete().eq('id', id).eq('user_id', userId).select('id');
      return error ? { data: null, error } : { data: ((data ?? []) as Array<{ id: string }>).map((row) => row.id), error: null };
    },
    (error) => ({ data: null, error }),
  );
}

/** Deletes every daily task of the user; the completion log stays. */
export function clearDailyTasks(userId: string): Promise<WriteResult> {
  return attempt<WriteResult>(
    async () => {
      const { error } = await supabase().from('daily_tasks').delete().eq('user_id', userId);
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}
