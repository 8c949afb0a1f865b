import { createObservableState, type ObservableState } from './observableState';
import { logBackendError, type DataError } from './profiles';
import {
  checkCycle,
  isExactStepOrder,
  withSortedSteps,
  type CycleRuleError,
  type CycleStepInput,
  type StudyCycle,
} from './studyCycleRules';
import {
  deleteStudyCycle,
  fetchStudyCycles,
  insertStudyCycle,
  insertStudyCycleItems,
  reorderStudyCycleItems,
  replaceStudyCycle,
} from './studyCycles';

export type CycleStoreError = DataError | CycleRuleError;
export type CycleStoreResult<T = undefined> = { data: T | null; error: CycleStoreError | null };

export interface StudyCyclesState {
  cycles: StudyCycle[];
  loading: boolean;
}

export interface StudyCyclesStore {
  state: ObservableState<StudyCyclesState>;
  refetch: () => Promise<void>;
  createCycle: (name: string, steps: readonly CycleStepInput[]) => Promise<CycleStoreResult<StudyCycle>>;
  updateCycle: (
    id: string,
    name: string,
    steps: readonly CycleStepInput[],
  ) => Promise<CycleStoreResult<{ id: string; name: string }>>;
  deleteCycle: (id: string) => Promise<CycleStoreResult>;
  reorderCycleItems: (cycleId: string, orderedIds: readonly string[]) => Promise<{ error: CycleStoreError | null }>;
}

const NOT_SIGNED_IN: CycleStoreResult<never> = { data: null, error: { message: 'Not signed in' } };
const NOT_FOUND: CycleRuleError = { message: 'Cycle not found' };

function failure<T>(error: CycleStoreError): CycleStoreResult<T> {
  return { data: null, error };
}

/**
 * The study cycles of one screen: a local copy of the list. Create removes a half-made cycle when its
 * steps cannot be stored; an edit is one server-side change, so a failure leaves the saved version.
 */
export function createStudyCyclesStore({ userId }: { userId: string | null }): StudyCyclesStore {
  const state = createObservableState<StudyCyclesState>({ cycles: [], loading: true });
  const cycles = () => state.get().cycles;
  const reordering = new Set<string>();

  async function refetch(): Promise<void> {
    if (!userId) {
      state.set({ cycles: [], loading: false });
      return;
    }
    state.set((previous) => ({ ...previous, loading: true }));
    const result = await fetchStudyCycles(userId);
    if (result.error) {
      // The list stays as it was.
      logBackendError('Supabase study cycle fetch failed:', result.error);
      state.set((previous) => ({ ...previous, loading: false }));
      return;
    }
    state.set({ cycles: result.data.map(withSortedSteps), loading: false });
  }

  async function createCycle(name: string, steps: readonly CycleStepInput[]): Promise<CycleStoreResult<StudyCycle>> {
    if (!userId) return NOT_SIGNED_IN;
    const invalid = checkCycle(name, steps);
    if (invalid) return failure(invalid);
    const inserted = await insertStudyCycle(userId, name.trim());
    if (inserted.error) {
      logBackendError('Supabase study cycle insert failed:', inserted.error);
      return failure(inserted.error);
    }
    const cycle = inserted.data;
    const items = await insertStudyCycleItems(cycle.id, steps);
    if (items.error) {
      logBackendError('Supabase study cycle step insert failed:', items.error);
      const removed = await deleteStudyCycle(userId, cycle.id);
      if (removed.error) logBackendError('Supabase study cycle cleanup failed:', removed.error);
      return failure(items.error);
    }
    await refetch();
    const stored = cycles().find((entry) => entry.id === cycle.id) ?? { ...cycle, study_cycle_items: [] };
    return { data: stored, error: null };
  }

  async function updateCycle(
    id: string,
    name: string,
    steps: readonly CycleStepInput[],
  ): Promise<CycleStoreResult<{ id: string; name: string }>> {
    if (!userId) return NOT_SIGNED_IN;
    const invalid = checkCycle(name, steps);
    if (invalid) return failure(invalid);
    if (!cycles().some((cycle) => cycle.id === id)) return failure(NOT_FOUND);
    const trimmed = name.trim();
    const result = await replaceStudyCycle(id, trimmed, steps);
    if (result.error) {
      logBackendError('Supabase study cycle update failed:', result.error);
      return failure(result.error);
    }
    await refetch();
    return { data: { id, name: trimmed }, error: null };
  }

  async function deleteCycle(id: string): Promise<CycleStoreResult> {
    if (!userId) return NOT_SIGNED_IN;
    const result = await deleteStudyCycle(userId, id);
    if (result.error) {
      logBackendError('Supabase study cycle delete failed:', result.error);
      return failure(result.error);
    }
    state.set((previous) => ({ ...previous, cycles: previous.cycles.filter((cycle) => cycle.id !== id) }));
    return { data: null, error: null };
  }

  async function reorderCycleItems(cycleId: string, orderedIds: readonly string[]) {
    if (!userId) return { error: NOT_SIGNED_IN.error };
    const cycle = cycles().find((entry) => entry.id === cycleId);
    if (!cycle) return { error: NOT_FOUND };
    if (!isExactStepOrder(cycle.study_cycle_items, orderedIds)) {
      return { error: { message: 'Cycle items do not match the saved cycle' } };
    }
    if (reordering.has(cycleId)) return { error: { message: 'A reorder of this cycle is already running' } };
    reordering.add(cycleId);
    const previous = cycles();
    const byId = new Map(cycle.study_cycle_items.map((item) => [item.id, item]));
    const reordered = orderedIds.map((itemId, position) => ({ ...byId.get(itemId)!, position }));
    state.set((current) => ({
      ...current,
      cycles: current.cycles.map((entry) => (entry.id === cycleId ? { ...entry, study_cycle_items: reordered } : entry)),
    }));
    const result = await reorderStudyCycleItems(cycleId, orderedIds);
    reordering.delete(cycleId);
    if (result.error) {
      logBackendError('Supabase study cycle reorder failed:', result.error);
      state.set((current) => ({ ...current, cycles: previous }));
      return { error: result.error };
    }
    return { error: null };
  }

  return { state, refetch, createCycle, updateCycle, deleteCycle, reorderCycleItems };
}
