import { useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import type { ObservableState } from '../../data/observableState';
import { useAuth } from '../auth/AuthContext';
import { useAlertService } from '../timerServices';

/** What the planning stores (weekly activities, daily tasks) have in common. */
interface PlanningStore<S> {
  state: ObservableState<S>;
  refetch: () => Promise<unknown>;
}

type CreatePlanningStore<T> = (options: { userId: string | null; onCompleted: () => void }) => T;

/** A store's list and flags beside its operations, as a screen reads them. */
export type PlanningStoreView<S, T> = S & Omit<T, 'state'>;

/**
 * A planning store of the calling screen's own, for the signed-in user; completing an item plays the
 * task-complete click. With `autoLoad` it loads once when created; it never reloads by itself.
 */
export function useOwnPlanningStore<S, T extends PlanningStore<S>>(create: CreatePlanningStore<T>, autoLoad = true): T {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const alerts = useAlertService();
  const alertsRef = useRef(alerts);
  alertsRef.current = alerts;
  const createRef = useRef(create);
  const store = useMemo(
    () => createRef.current({ userId, onCompleted: () => alertsRef.current.taskCompleteClick() }),
    [userId],
  );
  useEffect(() => {
    if (autoLoad) void store.refetch();
  }, [store, autoLoad]);
  return store;
}

/** Follows a planning store: its current state spread beside its operations. */
export function usePlanningStoreView<S, T extends PlanningStore<S>>(store: T): PlanningStoreView<S, T> {
  const state = useSyncExternalStore(store.state.subscribe, store.state.get);
  return useMemo(() => {
    const { state: _observable, ...operations } = store;
    void _observable;
    return { ...state, ...operations };
  }, [store, state]);
}
