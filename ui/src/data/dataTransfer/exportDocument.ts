import { logBackendError, type DataError } from '../profiles';
import { supabase } from '../supabaseClient';
import type { Json } from '../types';

/** What an export file says it is, and the one version this build writes and reads. */
export const EXPORT_FORMAT = 'veltumo-export';
export const EXPORT_VERSION = 1;

type Row = Record<string, Json | undefined>;

/**
 * Every row of the user, one list per table, without the owner column: the importing account is the
 * owner. Ids stay, since they link the rows to each other; an import gives every row a new one.
 */
export interface ExportDocument {
  format: typeof EXPORT_FORMAT;
  version: typeof EXPORT_VERSION;
  exportedAt: string;
  profile: { daily_target_minutes: number | null; goal_config: Json | null } | null;
  categories: Row[];
  weekly_tasks: Row[];
  weekly_task_completions: Row[];
  daily_tasks: Row[];
  focus_sessions: Row[];
  study_cycles: Row[];
  study_cycle_items: Row[];
}

const CATEGORY_COLUMNS = 'id, name, color, starter_key, created_at';
const ACTIVITY_COLUMNS =
  'id, title, day_of_week, position, is_completed, category_id, target_minutes, start_time, created_at';
const COMPLETION_COLUMNS = 'id, task_id, title, category_id, notes, completed_at';
const DAILY_TASK_COLUMNS = 'id, title, is_completed, notes, priority, subtasks, created_at';
const SESSION_COLUMNS =
  'id, category_id, session_type, duration_minutes, started_at, ended_at, is_manual, notes, cycle_id';
const CYCLE_COLUMNS =
  'id, name, created_at, study_cycle_items(id, cycle_id, position, label, item_type, duration_minutes, color, category_id)';

interface Answer {
  data: unknown;
  error: DataError | null;
}

function rowsOf(answer: Answer): Row[] {
  return Array.isArray(answer.data) ? (answer.data as Row[]) : [];
}

/** Reads every row of the user and puts them in one export document. */
export async function fetchExportDocument(
  userId: string,
  now: Date = new Date(),
): Promise<{ data: ExportDocument | null; error: DataError | null }> {
  try {
    const client = supabase();
    const answers: Answer[] = await Promise.all([
      client.from('profiles').select('daily_target_minutes, goal_config').eq('id', userId).maybeSingle(),
      client.from('categories').select(CATEGORY_COLUMNS).eq('user_id', userId).order('created_at'),
      client.from('weekly_tasks').select(ACTIVITY_COLUMNS).eq('user_id', userId).order('created_at'),
      client.from('weekly_task_completions').select(COMPLETION_COLUMNS).eq('user_id', userId).order('completed_at'),
      client.from('daily_tasks').select(DAILY_TASK_COLUMNS).eq('user_id', userId).order('created_at'),
      client.from('focus_sessions').select(SESSION_COLUMNS).eq('user_id', userId).order('started_at'),
      client.from('study_cycles').select(CYCLE_COLUMNS).eq('user_id', userId).order('created_at'),
    ]);
    const failed = answers.find((answer) => answer.error);
    if (failed?.error) {
      logBackendError('Supabase data export read failed:', failed.error);
      return { data: null, error: failed.error };
    }
    const [profile, categories, activities, completions, dailyTasks, sessions, cycles] = answers as [
      Answer, Answer, Answer, Answer, Answer, Answer, Answer,
    ];
    const cycleRows = rowsOf(cycles);
    const items = cycleRows.flatMap((cycle) => (Array.isArray(cycle.study_cycle_items) ? (cycle.study_cycle_items as Row[]) : []));
    return {
      data: {
        format: EXPORT_FORMAT,
        version: EXPORT_VERSION,
        exportedAt: now.toISOString(),
        profile: (profile.data as ExportDocument['profile']) ?? null,
        categories: rowsOf(categories),
        weekly_tasks: rowsOf(activities),
        weekly_task_completions: rowsOf(completions),
        daily_tasks: rowsOf(dailyTasks),
        focus_sessions: rowsOf(sessions),
        study_cycles: cycleRows.map(({ study_cycle_items: _items, ...cycle }) => cycle),
        study_cycle_items: items,
      },
      error: null,
    };
  } catch (reason) {
    const failure = { message: reason instanceof Error ? reason.message : String(reason) };
    logBackendError('Supabase data export read failed:', failure);
    return { data: null, error: failure };
  }
}

/** The day key of a moment in local time, for file names. */
export function exportFileDate(now: Date): string {
  const pad = (value: number) => String(value).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}
