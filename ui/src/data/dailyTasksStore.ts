import {
  clearDailyTasks,
  completeDailyTask,
  deleteDailyTask,
  fetchDailyTasks,
  insertDailyTask,
  updateDailyTask,
} from './dailyTasks';
import { readNote, readPriority, readSubtasks, type DailyTask } from './dailyTaskRules';
import { createObservableState, type ObservableState } from './observableState';
import { logBackendError } from './profiles';
import { insertCompletionLog, thrownError } from './weeklyActivities';
import type { StoreError, StoreResult } from './weeklyActivitiesStore';

export interface DailyTasksState {
  tasks: DailyTask[];
  loading: boolean;
}

export interface DailyTaskInput {
  title: string;
  notes: string | null;
  priority: unknown;
  subtasks: unknown;
}

export interface DailyTasksStore {
  state: ObservableState<DailyTasksState>;
  refetch: () => Promise<void>;
  addTask: (title: string) => Promise<StoreResult<DailyTask>>;
  updateTask: (id: string, input: DailyTaskInput) => Promise<StoreResult<DailyTask>>;
  toggleTask: (id: string) => Promise<StoreResult>;
  deleteTask: (id: string) => Promise<StoreResult>;
  clearDay: () => Promise<StoreResult>;
}

const NOT_SIGNED_IN = { data: null, error: { message: 'Not signed in' } };
const failure = <T>(error: StoreError): StoreResult<T> => ({ data: null, error });

/** The daily tasks of one screen, oldest first; edits, completion, deletion and clearing are optimistic. */
export function createDailyTasksStore({ userId, onCompleted }: { userId: string | null; onCompleted?: () => void }): DailyTasksStore {
  const state = createObservableState<DailyTasksState>({ tasks: [], loading: true });
  const inFlight = new Set<string>();
  const tasks = () => state.get().tasks;
  const setTasks = (next: DailyTask[]) => state.set((previous) => ({ ...previous, tasks: next }));

  async function refetch(): Promise<void> {
    if (!userId) {
      state.set({ tasks: [], loading: false });
      return;
    }
    state.set((previous) => ({ ...previous, loading: true }));
    const result = await fetchDailyTasks(userId);
    if (result.error) {
      logBackendError('Supabase daily task fetch failed:', result.error);
      state.set((previous) => ({ ...previous, loading: false }));
      return;
    }
    state.set({ tasks: result.data, loading: false });
  }

  async function addTask(title: string): Promise<StoreResult<DailyTask>> {
    const trimmed = title.trim();
    if (!userId || !trimmed) return failure({ message: 'Title is required' });
    const result = await insertDailyTask(userId, trimmed);
    if (result.error) {
      logBackendError('Supabase daily task insert failed:', result.error);
      return failure(result.error);
    }
    setTasks([...tasks(), result.data]);
    return { data: result.data, error: null };
  }

  async function updateTask(id: string, input: DailyTaskInput): Promise<StoreResult<DailyTask>> {
    if (!userId) return NOT_SIGNED_IN;
    const title = input.title.trim();
    if (!title) return failure({ message: 'Title is required' });
    const values = {
      title,
      notes: readNote(input.notes),
      priority: readPriority(input.priority),
      subtasks: readSubtasks(input.subtasks),
    };
    const copy = tasks();
    setTasks(copy.map((task) => (task.id === id ? { ...task, ...values } : task)));
    const result = await updateDailyTask(userId, id, values);
    if (result.error) {
      logBackendError('Supabase daily task update failed:', result.error);
      setTasks(copy);
      return failure(result.error);
    }
    setTasks(tasks().map((task) => (task.id === id ? result.data : task)));
    return { data: result.data, error: null };
  }

  async function toggleTask(id: string): Promise<StoreResult> {
    if (!userId) return NOT_SIGNED_IN;
    const task = tasks().find((entry) => entry.id === id);
    if (!task) {
      const error = { message: `toggleTask: no local daily task found with id "${id}"` };
      console.error(error.message);
      return failure(error);
    }
    // Completion is final; a second request while the first runs does nothing.
    if (task.is_completed || inFlight.has(id)) return { data: null, error: null };
    inFlight.add(id);
    const setFlag = (value: boolean) => setTasks(tasks().map((entry) => (entry.id === id ? { ...entry, is_completed: value } : entry)));
    setFlag(true);
    try {
      const result = await completeDailyTask(userId, id);
      if (result.error) {
        logBackendError('Supabase daily task toggle failed:', result.error);
        setFlag(false);
        return failure(result.error);
      }
      onCompleted?.();
      const logged = await insertCompletionLog(
        userId,
        { task_id: null, title: task.title, category_id: null, notes: readNote(task.notes) },
        true,
      );
      if (logged.error) {
        logBackendError('Supabase daily task completion log failed (checklist toggle itself still succeeded):', logged.error);
      }
      return { data: null, error: null };
    } catch (reason) {
      const error = thrownError(reason);
      logBackendError('Supabase daily task toggle threw an exception:', error);
      setFlag(false);
      return failure(error);
    } finally {
      inFlight.delete(id);
    }
  }

  async function deleteTask(id: string): Promise<StoreResult> {
    if (!userId) return NOT_SIGNED_IN;
    if (!tasks().some((task) => task.id === id)) return failure({ message: `deleteTask: no local task found with id "${id}"` });
    setTasks(tasks().filter((task) => task.id !== id));
    const result = await deleteDailyTask(userId, id);
    const error = result.error ?? (result.data.includes(id) ? null : { message: 'The selected daily task was not deleted' });
    if (error) {
      logBackendError('Supabase daily task delete failed:', error);
      await refetch();
      return failure(error);
    }
    return { data: null, error: null };
  }

  async function clearDay(): Promise<StoreResult> {
    if (!userId) return NOT_SIGNED_IN;
    const copy = tasks();
    setTasks([]);
    const result = await clearDailyTasks(userId);
    if (result.error) {
      logBackendError('Supabase daily task clear failed:', result.error);
      setTasks(copy);
      return failure(result.error);
    }
    return { data: null, error: null };
  }

  return { state, refetch, addTask, updateTask, toggleTask, deleteTask, clearDay };
}
