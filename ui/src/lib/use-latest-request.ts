// A request that runs again whenever its inputs change. Only the answer to the newest request is
// kept, and none once the component is gone, so a slow early answer never replaces a later one.
// A failure keeps the last answer that arrived: the screen stays as it was, with the error beside it.
import { useEffect, useRef, useState, type DependencyList } from 'react';

export interface LatestRequest<T> {
  /** The last answer that arrived; undefined until the first one. */
  data: T | undefined;
  /** The failure of the newest request, or null. */
  error: unknown;
  /** The newest request is under way. */
  loading: boolean;
}

/** Runs `load` on mount and whenever `deps` change (the caller lists what `load` reads). */
export function useLatestRequest<T>(load: () => Promise<T>, deps: DependencyList): LatestRequest<T> {
  const [state, setState] = useState<LatestRequest<T>>({ data: undefined, error: null, loading: true });
  const latestLoad = useRef(load);
  latestLoad.current = load;
  useEffect(() => {
    let current = true;
    setState((s) => (s.loading && s.error === null ? s : { ...s, error: null, loading: true }));
    latestLoad.current().then(
      (data) => {
        if (current) setState({ data, error: null, loading: false });
      },
      (error: unknown) => {
        if (current) setState((s) => ({ data: s.data, error, loading: false }));
      },
    );
    return () => {
      current = false;
    };
    // The caller's inputs are the dependencies; `load` itself changes on every render.
  }, deps);
  return state;
}
