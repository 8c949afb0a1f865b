import type { DataResult } from './profiles';
import { stepValues, type CycleStepInput, type StudyCycle } from './studyCycleRules';
import { supabase } from './supabaseClient';
import type { StudyCycleRow } from './types';
import { guarded, type WriteResult } from './weeklyActivities';

/** The user's cycles, newest first, each with its steps. */
export function fetchStudyCycles(userId: string): Promise<DataResult<StudyCycle[]>> {
  return guarded<DataResult<StudyCycle[]>>(
    async () => {
      const { data, error } = await supabase()
        .from('study_cycles')
        .select('*, study_cycle_items(*)')
        .eq('user_id', userId)
        .order('created_at', { ascending: false });
      if (error) return { data: null, error };
      return { data: (data ?? []) as unknown as StudyCycle[], error: null };
    },
    (error) => ({ data: null, error }),
  );
}

export function insertStudyCycle(userId: string, name: string): Promise<DataResult<StudyCycleRow>> {
  return guarded<DataResult<StudyCycleRow>>(
    async () => {
      const { data, error } = await supabase().from('study_cycles').insert({ user_id: userId, name }).select().single();
      if (error) return { data: null, error };
      return { data: data as StudyCycleRow, error: null };
    },
    (error) => ({ data: null, error }),
  );
}

/** Inserts the steps of a cycle with positions 0..n−1. */
export function insertStudyCycleItems(cycleId: string, steps: readonly CycleStepInput[]): Promise<WriteResult> {
  return guarded<WriteResult>(
    async () => {
      const rows = steps.map((step, position) => ({ cycle_id: cycleId, position, ...stepValues(step) }));
      const { error } = await supabase().from('study_cycle_items').insert(rows);
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}

export function deleteStudyCycle(userId: string, id: string): Promise<WriteResult> {
  return guarded<WriteResult>(
    async () => {
      const { error } = await supabase().from('study_cycles').delete().eq('id', id).eq('user_id', userId);
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}

/** Renames a cycle and replaces its steps in one server-side step: all of it happens, or none. */
export function replaceStudyCycle(id: string, name: string, steps: readonly CycleStepInput[]): Promise<WriteResult> {
  return guarded<WriteResult>(
    async () => {
      const { error } = await supabase().rpc('update_study_cycle', {
        p_cycle_id: id,
        p_name: name,
        p_items: steps.map((step) => ({ ...stepValues(step) })),
      });
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}

/** Renumbers a cycle's steps in one server-side step; `ids` must name every step once. */
export function reorderStudyCycleItems(cycleId: string, ids: readonly string[]): Promise<WriteResult> {
  return guarded<WriteResult>(
    async () => {
      const { error } = await supabase().rpc('reorder_study_cycle_items', { p_cycle_id: cycleId, p_item_ids: [...ids] });
      return { error: error ?? null };
    },
    (error) => ({ error }),
  );
}
