// The list's query, its current page from the back end and the row selection. Only one page
// is ever held, so the list costs the same with a hundred contacts or a hundred thousand.
import { keepPreviousData, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { listContacts } from '../api/list-contacts';
import { refetchOnListMount } from '../api/prefetch-contact-list';
import { contactKeys } from '../api/query-keys';
import type { ContactPage, ContactQuery } from '../types/contact';
import { initialFilters, queryFor, type ListFilters } from './list-filters';

/** Typing settles for this long before the search box hands its text on; fewer queries over a large list. */
export const SEARCH_DEFER_MS = 250;

export function useContactList() {
  const client = useQueryClient();
  const [filters, setFilters] = useState<ListFilters>(initialFilters);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [reloadedBySync, setReloadedBySync] = useState(false);

  // `filters.search` is the settled text of the search box (components/ContactFilters.tsx).
  const query = useMemo(() => queryFor(filters, filters.search), [filters]);
  // The list is keyed by its query, so a late answer to an older query lands in that query's
  // entry and never replaces the newest one's.
  const list = useQuery({
    queryKey: contactKeys.list(query),
    queryFn: () => listContacts(query),
    placeholderData: keepPreviousData,
    refetchOnMount: refetchOnListMount,
  });
  // The page on screen and the query it answers. Rows and pager change together, when the answer
  // for the newest query arrives; a failed load keeps the last page that arrived.
  const shown = useRef<{ page: ContactPage; query: ContactQuery } | null>(null);
  if (list.data && !list.isPlaceholderData) shown.current = { page: list.data, query };
  const page = shown.current?.page ?? null;

  useEffect(() => {
    if (!list.isSuccess || list.isPlaceholderData) return;
    // Trashing or archiving the last rows of the last page leaves it empty: show the new last page.
    const lastPage = Math.max(1, Math.ceil(list.data.total / query.pageSize));
    if (list.data.data.length === 0 && query.page > lastPage) setFilters((f) => ({ ...f, page: lastPage }));
  }, [list.data, list.isSuccess, list.isPlaceholderData, query.page, query.pageSize]);

  // The sync's invalidation reloads the list (lib/query-client.ts); the page drops its selection
  // and reads a failure of that reload as the database's.
  useEffect(() => {
    const onSync = () => {
      setSelected(new Set());
      setReloadedBySync(true);
    };
    window.addEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
    return () => window.removeEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
  }, []);

  /**
   * Changes filters; any change but the page number goes back to page 1. Every change clears the
   * selection: it was made on the rows in view, and ticks on a page out of sight would be acted on
   * unseen.
   */
  const update = useCallback((change: Partial<ListFilters>) => {
    setFilters((current) => ({ ...current, page: 1, ...change }));
    setReloadedBySync(false);
    setSelected(new Set());
  }, []);

  /** Loads the list again after a change. */
  const reload = useCallback(
    (clearSelection = true) => {
      if (clearSelection) setSelected(new Set());
      setReloadedBySync(false);
      void client.invalidateQueries({ queryKey: contactKeys.lists });
    },
    [client],
  );

  const toggle = useCallback((id: string, on: boolean) => {
    setSelected((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  }, []);

  /** Asks again for the newest query after a failed load. */
  const { refetch } = list;
  const retry = useCallback(() => void refetch(), [refetch]);

  const loading = list.isFetching;
  const error: unknown = list.isError ? list.error : null;
  return {
    filters,
    update,
    query,
    page,
    /** The query the page on screen answers: its page number and size, for the pager. */
    shownQuery: shown.current?.query ?? null,
    loading,
    error,
    retry,
    reloadedBySync,
    selected,
    setSelected,
    toggle,
    reload,
  };
}
