import { createObservableState, type ObservableState } from './observableState';
import { logBackendError, type DataError } from './profiles';
import {
  deleteWeeklyActivity,
  fetchWeeklyActivities,
  insertCompletionLog,
  insertWeeklyActivity,
  moveWeeklyActivity,
  reorderWeeklyActivities,
  resetWeeklyCompletions,
  setWeeklyActivityCompleted,
  thrownError,
  updateWeeklyActivity,
  type WeeklyActivityValues,
} from './weeklyActivities';
import {
  activitiesOfDay,
  applyDayOrder,
  isTimed,
  isWholeDayOrder,
  mergeUntimedOrder,
  nextPosition,
  planActivityMove,
  readStartTime,
  readTargetMinutes,
  readWeekday,
  sortActivities,
  type RuleError,
  type WeeklyActivity,
} from './weeklyActivityRules';

export const CATEGORY_REQUIRED = 'CATEGORY_REQUIRED';

export type StoreError = DataError | RuleError;
export type StoreResult<T = undefined> = { data: T | null; error: StoreError | null };

export interface WeeklyActivitiesState {
  tasks: WeeklyActivity[];
  loading: boolean;
  fetchError: boolean;
}

export interface ActivityInput {
  title: string;
  dayOfWeek: number | string;
  categoryId: string | null;
  targetMinutes: number | string;
  /** Absent on an edit keeps the stored time. */
  startTime?: string | null;
}

export interface WeeklyActivitiesStore {
  state: ObservableState<WeeklyActivitiesState>;
  refetch: () => Promise<void>;
  addTask: (input: ActivityInput) => Promise<StoreResult<WeeklyActivity>>;
  updateTask: (id: string, input: ActivityInput) => Promise<StoreResult<WeeklyActivity>>;
  toggleTask: (id: string) => Promise<StoreResult>;
  setTaskCompleted: (id: string, completed: boolean) => Promise<StoreResult>;
  deleteTask: (id: string) => Promise<StoreResult>;
  reorderTasks: (day: number, ids: string[]) => Promise<StoreResult>;
  moveTask: (id: string, destinationDay: number, index: number) => Promise<StoreResult>;
  resetWeek: () => Promise<StoreResult>;
}

export interface WeeklyStoreOptions {
  userId: string | null;
  /** The task-complete click. */
  onCompleted?: () => void;
}

const NOT_SIGNED_IN: StoreResult<never> = { data: null, error: { message: 'Not signed in' } };

function failure<T>(error: StoreError): StoreResult<T> {
  return { data: null, error };
}

/** Checks title, category, weekday and start time, in that order, and builds the stored values. */
function checkActivity(
  input: ActivityInput,
  storedStartTime: string | null,
): { values: Omit<WeeklyActivityValues, 'position'> | null; error: StoreError | null } {
  const title = input.title.trim();
  if (!title) return { values: null, error: { message: 'Title is required' } };
  if (!input.categoryId) return { values: null, error: { message: 'Category is required', code: CATEGORY_REQUIRED } };
  const day = readWeekday(input.dayOfWeek);
  if (day.error) return { values: null, error: day.error };
  const time = readStartTime(input.startTime === undefined ? storedStartTime : input.startTime);
  if (time.error) return { values: null, error: time.error };
  return {
    values: {
      title,
      day_of_week: day.data,
      category_id: input.categoryId,
      target_minutes: readTargetMinutes(input.targetMinutes),
      start_time: time.data,
    },
    error: null,
  };
}

/**
 * The weekly activities of one screen: a local copy of the list, changed optimistically and put back
 * when the backend refuses. Each screen makes its own; there is no shared cache.
 */
export function createWeeklyActivitiesStore({ userId, onCompleted }: WeeklyStoreOptions): WeeklyActivitiesStore {
  const state = createObservableState<WeeklyActivitiesState>({ tasks: [], loading: true, fetchError: false });
  const inFlight = new Set<string>();
  const tasks = () => state.get().tasks;
  const setTasks = (next: WeeklyActivity[]) => state.set((previous) => ({ ...previous, tasks: sortActivities(next) }));

  async function refetch(): Promise<void> {
    state.set((previous) => ({ ...previous, fetchError: false }));
    if (!userId) {
      state.set({ tasks: [], loading: false, fetchError: false });
      return;
    }
    state.set((previous) => ({ ...previous, loading: true }));
    const result = await fetchWeeklyActivities(userId);
    if (result.error) {
      logBackendError('Supabase weekly task fetch failed:', result.error);
      state.set((previous) => ({ ...previous, loading: false, fetchError: true }));
      return;
    }
    state.set({ tasks: sortActivities(result.data), loading: false, fetchError: false });
  }

  async function addTask(input: ActivityInput): Promise<StoreResult<WeeklyActivity>> {
    if (!userId) return NOT_SIGNED_IN;
    const checked = checkActivity(input, null);
    if (!checked.values) return failure(checked.error!);
    const position = nextPosition(tasks(), checked.values.day_of_week);
    const result = await insertWeeklyActivity(userId, { ...checked.values, position });
    if (result.error) {
      logBackendError('Supabase weekly task insert failed:', result.error);
      return failure(result.error);
    }
    setTasks([...tasks(), result.data]);
    return { data: result.data, error: null };
  }

  async function updateTask(id: string, input: ActivityInput): Promise<StoreResult<WeeklyActivity>> {
    if (!userId) return NOT_SIGNED_IN;
    const current = tasks().find((activity) => activity.id === id);
    const checked = checkActivity(input, current?.start_time ?? null);
    if (!checked.values) return failure(checked.error!);
    const dayChanges = current !== undefined && current.day_of_week !== checked.values.day_of_week;
    const position =
      current === undefined || dayChanges
        ? nextPosition(
            tasks().filter((activity) => activity.id !== id),
            checked.values.day_of_week,
          )
        : (current.position ?? 0);
    const values: WeeklyActivityValues = { ...checked.values, position };
    const copy = tasks();
    if (current) setTasks(copy.map((activity) => (activity.id === id ? { ...activity, ...values } : activity)));
    const result = await updateWeeklyActivity(userId, id, values);
    if (result.error) {
      logBackendError('Supabase weekly task update failed:', result.error);
      setTasks(copy);
      return failure(result.error);
    }
    setTasks(tasks().map((activity) => (activity.id === id ? result.data : activity)));
    return { data: result.data, error: null };
  }

  async function setCompleted(id: string, completed: boolean, caller: string): Promise<StoreResult> {
    if (!userId) return NOT_SIGNED_IN;
    const activity = tasks().find((entry) => entry.id === id);
    if (!activity) {
      const error = { message: `${caller}: no local task found with id "${id}"` };
      console.error(error.message);
      return failure(error);
    }
    // A completed activity stays completed until the week is reset.
    if (activity.is_completed === completed || activity.is_completed) return { data: null, error: null };
    if (inFlight.has(id)) return { data: null, error: null };
    inFlight.add(id);
    const setFlag = (value: boolean) =>
      setTasks(tasks().map((entry) => (entry.id === id ? { ...entry, is_completed: value } : entry)));
    setFlag(completed);
    try {
      const result = await setWeeklyActivityCompleted(userId, id, completed);
      if (result.error) {
        logBackendError('Supabase weekly task toggle failed:', result.error);
        setFlag(activity.is_completed);
        return failure(result.error);
      }
      if (completed) {
        onCompleted?.();
        const logged = await insertCompletionLog(userId, {
          task_id: activity.id,
          title: activity.title,
          category_id: activity.category_id,
        });
        if (logged.error) {
          logBackendError(
            'Supabase weekly task completion log failed (checklist toggle itself still succeeded):',
            logged.error,
          );
        }
      }
      return { data: null, error: null };
    } catch (reason) {
      const error = thrownError(reason);
      logBackendError('Supabase weekly task toggle threw an exception:', error);
      setFlag(activity.is_completed);
      return failure(error);
    } finally {
      inFlight.delete(id);
    }
  }

  const setTaskCompleted = (id: string, completed: boolean) => setCompleted(id, completed, 'setTaskCompleted');

  async function toggleTask(id: string): Promise<StoreResult> {
    const activity = tasks().find((entry) => entry.id === id);
    return setCompleted(id, !(activity?.is_completed ?? false), 'toggleTask');
  }

  async function deleteTask(id: string): Promise<StoreResult> {
    if (!userId) return NOT_SIGNED_IN;
    if (!tasks().some((activity) => activity.id === id)) {
      return failure({ message: `deleteTask: no local task found with id "${id}"` });
    }
    setTasks(tasks().filter((activity) => activity.id !== id));
    const result = await deleteWeeklyActivity(userId, id);
    const error = result.error ?? (result.data.includes(id) ? null : { message: 'The selected weekly task was not deleted' });
    if (error) {
      logBackendError('Supabase weekly task delete failed:', error);
      await refetch();
      return failure(error);
    }
    return { data: null, error: null };
  }

  async function reorderTasks(day: number, ids: string[]): Promise<StoreResult> {
    if (!userId) return NOT_SIGNED_IN;
    if (!isWholeDayOrder(tasks(), day, ids)) {
      return failure({ message: 'Weekly activities can only be reordered inside the same day' });
    }
    const copy = tasks();
    setTasks(applyDayOrder(copy, ids));
    const result = await reorderWeeklyActivities(day, ids);
    if (result.error) {
      logBackendError('Supabase weekly activity reorder failed:', result.error);
      setTasks(copy);
      return failure(result.error);
    }
    return { data: null, error: null };
  }

  async function moveTask(id: string, destinationDay: number, index: number): Promise<StoreResult> {
    if (!userId) return NOT_SIGNED_IN;
    const moved = tasks().find((activity) => activity.id === id);
    if (!moved) return failure({ message: 'Activity not found' });
    if (destinationDay === moved.day_of_week) {
      const day = activitiesOfDay(tasks(), destinationDay);
      const others = day.filter((activity) => !isTimed(activity) && activity.id !== id).map((activity) => activity.id);
      others.splice(Math.min(Math.max(Math.trunc(index) || 0, 0), others.length), 0, id);
      const order = mergeUntimedOrder(day, others);
      if (order.error) return failure(order.error);
      return reorderTasks(destinationDay, order.data);
    }
    const plan = planActivityMove(tasks(), id, destinationDay, index);
    if (plan.error) return failure(plan.error);
    const copy = tasks();
    setTasks(plan.data.list);
    const result = await moveWeeklyActivity({
      id,
      sourceDay: plan.data.sourceDay,
      destinationDay: plan.data.destinationDay,
      sourceIds: plan.data.sourceIds,
      destinationIds: plan.data.destinationIds,
    });
    if (result.error) {
      logBackendError('Supabase weekly activity move failed:', result.error);
      setTasks(copy);
      return failure(result.error);
    }
    return { data: null, error: null };
  }

  async function resetWeek(): Promise<StoreResult> {
    if (!userId) return NOT_SIGNED_IN;
    setTasks(tasks().map((activity) => (activity.is_completed ? { ...activity, is_completed: false } : activity)));
    const result = await resetWeeklyCompletions(userId);
    if (result.error) {
      logBackendError('Supabase weekly task reset failed:', result.error);
      await refetch();
      return failure(result.error);
    }
    return { data: null, error: null };
  }

  return {
    state,
    refetch,
    addTask,
    updateTask,
    toggleTask,
    setTaskCompleted,
    deleteTask,
    reorderTasks,
    moveTask,
    resetWeek,
  };
}
