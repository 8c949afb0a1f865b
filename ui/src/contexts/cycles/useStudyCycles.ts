import { useEffect, useMemo, useSyncExternalStore } from 'react';
import { createStudyCyclesStore, type StudyCyclesState, type StudyCyclesStore } from '../../data/studyCyclesStore';
import { useAuth } from '../auth/AuthContext';

export type StudyCycles = StudyCyclesState & Omit<StudyCyclesStore, 'state'>;

/** The calling screen's study cycles for the signed-in user: loaded once, then the list and every operation. */
export function useStudyCycles(): StudyCycles {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const store = useMemo(() => createStudyCyclesStore({ userId }), [userId]);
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
