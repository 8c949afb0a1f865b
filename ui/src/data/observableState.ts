/**
 * A value that React reads through useSyncExternalStore. Stores keep their state here so that an
 * operation always sees the latest list, not the copy a render closed over.
 */
export interface ObservableState<S> {
  get: () => S;
  set: (next: S | ((previous: S) => S)) => void;
  subscribe: (listener: () => void) => () => void;
}

export function createObservableState<S>(initial: S): ObservableState<S> {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set: (next) => {
      state = typeof next === 'function' ? (next as (previous: S) => S)(state) : next;
      for (const listener of [...listeners]) listener();
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
