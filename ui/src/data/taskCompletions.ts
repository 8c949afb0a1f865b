import { logBackendError, type DataError } from './profiles';
import { supabase } from './supabaseClient';
import type { WeeklyTaskCompletionRow } from './types';

export type TaskCompletion = Pick<WeeklyTaskCompletionRow, 'id' | 'title' | 'category_id' | 'completed_at'>;

/** The user's completion rows from a moment on, oldest first. A failure is logged for the caller. */
export async function fetchTaskCompletions(
  userId: string,
  from: string,
): Promise<{ data: TaskCompletion[] | null; error: DataError | null }> {
  try {
    const { data, error } = await supabase()
      .from('weekly_task_completions')
      .select('id, title, category_id, completed_at')
      .eq('user_id', userId)
      .gte('completed_at', from)
      .order('completed_at', { ascending: true });
    if (error || !data) {
      const failure = error ?? { message: 'Task completions not read' };
      logBackendError('Supabase task completions fetch failed:', failure);
      return { data: null, error: failure };
    }
    return { data: data as TaskCompletion[], error: null };
  } catch (reason) {
    const failure = { message: reason instanceof Error ? reason.message : String(reason) };
    logBackendError('Supabase task completions fetch failed:', failure);
    return { data: null, error: failure };
  }
}

export interface PlannedCounts {
  /** Weekday numbers (1 Monday – 7 Sunday) of the weekly activities. */
  activityDays: { day_of_week: number }[];
  dailyTaskCount: number;
}

/** What the routine and the task list hold, for today's completion rate. */
export async function fetchPlannedCounts(userId: string): Promise<{ data: PlannedCounts | null; error: DataError | null }> {
  try {
    const [activities, tasks] = await Promise.all([
      supabase().from('weekly_tasks').select('day_of_week').eq('user_id', userId),
      supabase().from('daily_tasks').select('id').eq('user_id', userId),
    ]);
    const error = activities.error ?? tasks.error;
    if (error || !activities.data || !tasks.data) return { data: null, error: error ?? { message: 'Plans not read' } };
    return { data: { activityDays: activities.data, dailyTaskCount: tasks.data.length }, error: null };
  } catch (reason) {
    return { data: null, error: { message: reason instanceof Error ? reason.message : String(reason) } };
  }
}
