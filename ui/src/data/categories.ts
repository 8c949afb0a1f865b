import { logBackendError, type DataError } from './profiles';
import { supabase } from './supabaseClient';
import type { CategoryRow } from './types';

/** The tables whose rows point at a category; a category is deleted only when none of them does. */
export const CATEGORY_USAGE_TABLES = [
  'weekly_tasks',
  'focus_sessions',
  'study_cycle_items',
  'weekly_task_completions',
] as const;
export type CategoryUsageTable = (typeof CATEGORY_USAGE_TABLES)[number];


export type CategoryDataResult<T> = { data: T; error: null } | { data: null; error: DataError };

function thrown(reason: unknown): DataError {
  return { message: reason instanceof Error ? reason.message : String(reason) };
}

function failed<T>(context: string, error: DataError): CategoryDataResult<T> {
  logBackendError(context, error);
  return { data: null, error };
}

/** The user's categories, oldest first. */
export async function fetchCategories(userId: string): Promise<CategoryDataResult<CategoryRow[]>> {
  try {
    const { data, error } = await supabase()
      .from('categories')
      .select('*')
      .eq('user_id', userId)
      .order('created_at', { ascending: true });
    if (error) return failed('Loading categories failed', error);
    return { data: (data ?? []) as CategoryRow[], error: null };
  } catch (reason) {
    return failed('Loading categories failed', thrown(reason));
  }
}

/** Inserts a category and answers the stored row. */
export async function insertCategory(
  userId: string,
  name: string,
  color: string,
): Promise<CategoryDataResult<CategoryRow>> {
  try {
    const { data, error } = await supabase()
      .from('categories')
      .insert({ user_id: userId, name, color })
      .select()
      .single();
    if (error) return failed('Creating a category failed', error);
    if (!data) return failed('Creating a category failed', { message: 'The category was not stored' });
    return { data: data as CategoryRow, error: null };
  } catch (reason) {
    return failed('Creating a category failed', thrown(reason));
  }
}

/** The exact number of rows of `table` that point at the category, counted without fetching them. */
export async function countCategoryUsage(
  table: CategoryUsageTable,
  userId: string,
  categoryId: string,
): Promise<CategoryDataResult<number>> {
  try {
    // study_cycle_items has no owner column: row-level security limits it to the user's own cycles.
    const { count, error } =
      table === 'study_cycle_items'
        ? await supabase()
            .from(table)
            .select('*', { count: 'exact', head: true })
            .eq('category_id', categoryId)
        : await supabase()
            .from(table)
            .select('*', { count: 'exact', head: true })
            .eq('user_id', userId)
            .eq('category_id', categoryId);
    if (error) return failed(`Counting ${table} of a category failed`, error);
    return { data: count ?? 0, error: null };
  } catch (reason) {
    return failed(`Counting ${table} of a category failed`, thrown(reason));
  }
}

/** Deletes the user's category and answers the ids the backend reports as deleted. */
export async function deleteCategoryRow(userId: string, id: string): Promise<CategoryDataResult<string[]>> {
  try {
    const { data, error } = await supabase()
      .from('categories')
      .delete()
      .eq('id', id)
      .eq('user_id', userId)
      .select('id');
    if (error) return failed('Deleting a category failed', error);
    return { data: ((data ?? []) as Array<{ id: string }>).map((row) => row.id), error: null };
  } catch (reason) {
    return failed('Deleting a category failed', thrown(reason));
  }
}
