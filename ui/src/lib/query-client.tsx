// The query cache for server data. Pages key their entries under a root named here, so that the
// window's events (raised outside any page) can reach them: a contact sync that changed contacts
// invalidates every contact query, and an update status answer is kept under its own key.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { useEffect, useState, type ReactNode } from 'react';
import { CONTACT_SYNC_APPLIED_EVENT, UPDATE_STATUS_EVENT } from './window-events';

export const queryRoots = {
  contacts: 'contacts',
  accounts: 'accounts',
  jobs: 'jobs',
  updateStatus: 'update-status',
} as const;

/**
 * A cache that loads what a page shows when it mounts and when a change invalidates it, and at
 * no other moment: no retry (a failure is shown at once, with the page's own Retry), no refetch
 * on focus or reconnect (the back end is local and tells the window what changed).
 */
export function makeQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { retry: false, refetchOnWindowFocus: false, refetchOnReconnect: false, staleTime: 0 },
      mutations: { retry: false },
    },
  });
}

/** Turns the window events into cache changes; returns the function that stops listening. */
export function watchWindowEvents(client: QueryClient): () => void {
  const onSync = () => void client.invalidateQueries({ queryKey: [queryRoots.contacts] });
  const onUpdate = (event: Event) => client.setQueryData([queryRoots.updateStatus], (event as CustomEvent).detail);
  window.addEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
  window.addEventListener(UPDATE_STATUS_EVENT, onUpdate);
  return () => {
    window.removeEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
    window.removeEventListener(UPDATE_STATUS_EVENT, onUpdate);
  };
}

/** Gives its children one cache for their life, listening to the window events meanwhile. */
export function QueryProvider({ children }: { children: ReactNode }) {
  const [client] = useState(makeQueryClient);
  useEffect(() => watchWindowEvents(client), [client]);
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}
