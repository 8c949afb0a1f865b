import { useMemo, type ReactNode } from 'react';
import {
  PlannedActivityCompletionContext,
  type PlannedActivityCompletion,
} from '../../components/timer/plannedActivityCompletion';
import { useWeeklyActivitiesStore } from './useWeeklyActivities';

/**
 * Lets the timer's planned-focus dialog complete the activity it ran. It keeps a weekly activities
 * store that is read only when needed: the list is loaded afresh before each completion, so an
 * activity added on the routine page after sign-in is found.
 */
export function PlannedActivityCompletionProvider({ children }: { children: ReactNode }) {
  const store = useWeeklyActivitiesStore(false);
  const value = useMemo<PlannedActivityCompletion>(
    () => ({
      setTaskCompleted: async (taskId, completed) => {
        await store.refetch();
        const { error } = await store.setTaskCompleted(taskId, completed);
        return { error: error ? { message: error.message } : null };
      },
    }),
    [store],
  );
  return <PlannedActivityCompletionContext.Provider value={value}>{children}</PlannedActivityCompletionContext.Provider>;
}
