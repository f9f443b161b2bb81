// The list's first page, asked for when the user chooses Contacts, so that the request runs while
// the page's code loads and renders instead of after it. The page's own query takes the answer
// over when it mounts within a few seconds, without asking again; later mounts ask as before.
// After the start the same page is asked for once (`warmContactList`), so that a user who opens
// Contacts first finds it answered; unused, or overtaken by a sync, that answer is forgotten.
import { hashKey, type QueryClient, type QueryKey } from '@tanstack/react-query';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { initialFilters, queryFor } from '../hooks/list-filters';
import { listContacts } from './list-contacts';
import { contactKeys } from './query-keys';

/** How long a prefetched answer stands in for the page's own first request. */
export const PREFETCH_FRESH_MS = 5000;

let prefetched: { hash: string; at: number } | null = null;
// The request made after the start, until a visit takes its answer or finds it too old.
let warmed: { hash: string; at: number } | null = null;

const firstPage = () => {
  const query = queryFor(initialFilters, '');
  return { query, key: contactKeys.list(query) as QueryKey };
};

// Forgets an answer that no page shows, so that the next visit loads as a first one does.
const dropUnshown = (client: QueryClient, key: QueryKey) => {
  if (client.getQueryCache().find({ queryKey: key, exact: true })?.getObserversCount() === 0)
    client.removeQueries({ queryKey: key, exact: true });
};

const freshAnswer = (asked: { at: number }, state: { dataUpdatedAt: number }) =>
  state.dataUpdatedAt >= asked.at && Date.now() - asked.at <= PREFETCH_FRESH_MS;

/** Starts loading the page a fresh visit shows first: the active contacts, by name, page 1. */
export function prefetchContactList(client: QueryClient): void {
  const { query, key } = firstPage();
  const state = client.getQueryState(key);
  // A load already under way (the page itself asked, or the start did) is the one the page takes.
  if (state?.fetchStatus === 'fetching') return;
  const hash = hashKey(key);
  if (warmed?.hash === hash && state) {
    const fresh = freshAnswer(warmed, state);
    warmed = null;
    if (fresh) return;
    // An older early answer that no page has shown: this visit loads as if it had never come.
    dropUnshown(client, key);
  }
  warmed = null;
  prefetched = { hash, at: Date.now() };
  void client.prefetchQuery({ queryKey: key, queryFn: () => listContacts(query) });
}

/**
 * Asks for the first page once the frame has shown, unless the page has asked already.
 * Its answer stands in for the next visit's request for as long as a prefetch's does, and is
 * dropped from the cache soon after when no page has taken it.
 */
export function warmContactList(client: QueryClient): void {
  const { query, key } = firstPage();
  if (client.getQueryState(key) !== undefined) return;
  const asked = { hash: hashKey(key), at: Date.now() };
  prefetched = warmed = asked;
  void client.prefetchQuery({ queryKey: key, queryFn: () => listContacts(query), gcTime: PREFETCH_FRESH_MS });
  // A sync that changed contacts before a visit took the answer (the start runs one) makes it
  // out of date, even while it is still on its way: it goes, and the visit asks anew.
  const dropOnSync = () => {
    if (warmed !== asked) return;
    warmed = null;
    if (prefetched === asked) prefetched = null;
    dropUnshown(client, key);
  };
  // The timer touches only its controller: it may outlive the window it was set in (a test's).
  const listening = new AbortController();
  window.addEventListener(CONTACT_SYNC_APPLIED_EVENT, dropOnSync, { once: true, signal: listening.signal });
  setTimeout(() => listening.abort(), PREFETCH_FRESH_MS);
}

/**
 * Whether the mounting list query may refetch: not while its answer is one prefetched moments
 * ago (React Query asks this more than once per mount, so it must not change on being asked).
 */
export function refetchOnListMount(query: { queryHash: string; state: { dataUpdatedAt: number } }): boolean {
  if (prefetched === null || prefetched.hash !== query.queryHash) return true;
  return !freshAnswer(prefetched, query.state);
}
