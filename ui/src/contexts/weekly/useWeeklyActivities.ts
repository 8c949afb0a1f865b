import { useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import {
  createWeeklyActivitiesStore,
  type WeeklyActivitiesState,
  type WeeklyActivitiesStore,
} from '../../data/weeklyActivitiesStore';
import { useAuth } from '../auth/AuthContext';
import { useAlertService } from '../timerServices';

export type WeeklyActivities = WeeklyActivitiesState & Omit<WeeklyActivitiesStore, 'state'>;

/**
 * A weekly activities store of the calling screen's own, for the signed-in user. With `autoLoad` it
 * loads once when created; it never reloads by itself.
 */
export function useWeeklyActivitiesStore(autoLoad = true): WeeklyActivitiesStore {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const alerts = useAlertService();
  const alertsRef = useRef(alerts);
  alertsRef.current = alerts;
  const store = useMemo(
    () => createWeeklyActivitiesStore({ userId, onCompleted: () => alertsRef.current.taskCompleteClick() }),
    [userId],
  );
  useEffect(() => {
    if (autoLoad) void store.refetch();
  }, [store, autoLoad]);
  return store;
}

/** The calling screen's weekly activities: the list and every operation. */
export function useWeeklyActivities(): WeeklyActivities {
  const store = useWeeklyActivitiesStore();
  const state = useSyncExternalStore(store.state.subscribe, store.state.get);
  return useMemo(() => {
    const { state: _observable, ...operations } = store;
    void _observable;
    return { ...state, ...operations };
  }, [store, state]);
}
