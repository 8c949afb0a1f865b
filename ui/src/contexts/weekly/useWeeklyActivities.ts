import {
  createWeeklyActivitiesStore,
  type WeeklyActivitiesState,
  type WeeklyActivitiesStore,
} from '../../data/weeklyActivitiesStore';
import { type PlanningStoreView, useOwnPlanningStore, usePlanningStoreView } from './usePlanningStore';

export type WeeklyActivities = PlanningStoreView<WeeklyActivitiesState, WeeklyActivitiesStore>;

/**
 * A weekly activities store of the calling screen's own, for the signed-in user. With `autoLoad` it
 * loads once when created; it never reloads by itself.
 */
export function useWeeklyActivitiesStore(autoLoad = true): WeeklyActivitiesStore {
  return useOwnPlanningStore<WeeklyActivitiesState, WeeklyActivitiesStore>(createWeeklyActivitiesStore, autoLoad);
}

/** The calling screen's weekly activities: the list and every operation. */
export function useWeeklyActivities(): WeeklyActivities {
  return usePlanningStoreView<WeeklyActivitiesState, WeeklyActivitiesStore>(useWeeklyActivitiesStore());
}
