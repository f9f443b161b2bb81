// The list's first page, asked for when the user chooses Contacts, so that the request runs while
// the page's code loads and renders instead of after it. The page's own query takes the answer
// over when it mounts within a few seconds, without asking again; later mounts ask as before.
import { hashKey, type QueryClient } from '@tanstack/react-query';
import { initialFilters, queryFor } from '../hooks/list-filters';
import { listContacts } from './list-contacts';
import { contactKeys } from './query-keys';

/** How long a prefetched answer stands in for the page's own first request. */
export const PREFETCH_FRESH_MS = 5000;

let prefetched: { hash: string; at: number } | null = null;

/** Starts loading the page a fresh visit shows first: the active contacts, by name, page 1. */
export function prefetchContactList(client: QueryClient): void {
  const query = queryFor(initialFilters, '');
  const key = contactKeys.list(query);
  // A load already under way (the page itself asked) is the one the page takes.
  if (client.getQueryState(key)?.fetchStatus === 'fetching') return;
  prefetched = { hash: hashKey(key), at: Date.now() };
  void client.prefetchQuery({ queryKey: key, queryFn: () => listContacts(query) });
}

/**
 * Whether the mounting list query may refetch: not while its answer is one prefetched moments
 * ago (React Query asks this more than once per mount, so it must not change on being asked).
 */
export function refetchOnListMount(query: { queryHash: string; state: { dataUpdatedAt: number } }): boolean {
  if (prefetched === null || prefetched.hash !== query.queryHash) return true;
  const answeredAfterPrefetch = query.state.dataUpdatedAt >= prefetched.at;
  return !(answeredAfterPrefetch && Date.now() - prefetched.at <= PREFETCH_FRESH_MS);
}
