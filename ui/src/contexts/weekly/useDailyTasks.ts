import { useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import { createDailyTasksStore, type DailyTasksState, type DailyTasksStore } from '../../data/dailyTasksStore';
import { useAuth } from '../auth/AuthContext';
import { useAlertService } from '../timerServices';

export type DailyTasks = DailyTasksState & Omit<DailyTasksStore, 'state'>;

/** The calling screen's own daily tasks store; it loads once when created. */
export function useDailyTasks(): DailyTasks {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const alerts = useAlertService();
  const alertsRef = useRef(alerts);
  alertsRef.current = alerts;
  const store = useMemo(
    () => createDailyTasksStore({ userId, onCompleted: () => alertsRef.current.taskCompleteClick() }),
    [userId],
  );
  useEffect(() => {
    void store.refetch();
  }, [store]);
  const state = useSyncExternalStore(store.state.subscribe, store.state.get);
  return useMemo(() => {
    const { state: _observable, ...operations } = store;
    void _observable;
    return { ...state, ...operations };
  }, [store, state]);
}
