import { createDailyTasksStore, type DailyTasksState, type DailyTasksStore } from '../../data/dailyTasksStore';
import { type PlanningStoreView, useOwnPlanningStore, usePlanningStoreView } from './usePlanningStore';

export type DailyTasks = PlanningStoreView<DailyTasksState, DailyTasksStore>;

/** The calling screen's own daily tasks store; it loads once when created. */
export function useDailyTasks(): DailyTasks {
  return usePlanningStoreView<DailyTasksState, DailyTasksStore>(
    useOwnPlanningStore<DailyTasksState, DailyTasksStore>(createDailyTasksStore),
  );
}
