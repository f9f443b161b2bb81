// The list's query, its current page from the back end and the row selection. Only one page
// is ever held, so the list costs the same with a hundred contacts or a hundred thousand.
import { useDebouncedValue } from '@mantine/hooks';
import { keepPreviousData, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { listContacts } from '../api/list-contacts';
import { contactKeys } from '../api/query-keys';
import type { ConsentState, ContactPage, ContactQuery, ContactSort, LifecycleState } from '../types/contact';

/** Typing settles for this long before a search is sent; fewer queries over a large list. */
export const SEARCH_DEFER_MS = 250;

export interface ListFilters {
  search: string;
  lifecycleState: LifecycleState;
  consentState: ConsentState | '';
  countryCallingCode: string;
  sourceId: string;
  sort: ContactSort;
  page: number;
  pageSize: number;
}

export const initialFilters: ListFilters = {
  search: '',
  lifecycleState: 'active',
  consentState: '',
  countryCallingCode: '',
  sourceId: '',
  sort: 'name_asc',
  page: 1,
  pageSize: 50,
};

/** The query sent for the filters; empty filters are left out, as the back end reads absence as "any". */
export function queryFor(f: ListFilters, search: string): ContactQuery {
  const code = f.countryCallingCode.trim().replace(/^\+/, '');
  return {
    search: search.trim() || undefined,
    lifecycleState: f.lifecycleState,
    consentState: f.consentState || undefined,
    countryCallingCode: /^\d{1,3}$/.test(code) ? code : undefined,
    sourceId: f.sourceId || undefined,
    sort: f.sort,
    page: f.page,
    pageSize: f.pageSize,
  };
}

export function useContactList() {
  const client = useQueryClient();
  const [filters, setFilters] = useState<ListFilters>(initialFilters);
  const [deferredSearch] = useDebouncedValue(filters.search, SEARCH_DEFER_MS);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [reloadedBySync, setReloadedBySync] = useState(false);

  const query = useMemo(() => queryFor(filters, deferredSearch), [filters, deferredSearch]);
  // The list is keyed by its query, so the answer shown is always the one for the newest query;
  // the previous page stays on screen while the next one loads.
  const list = useQuery({ queryKey: contactKeys.list(query), queryFn: () => listContacts(query), placeholderData: keepPreviousData });
  // A failed load keeps the last page that arrived, as the pager and rows were.
  const lastArrived = useRef<ContactPage | null>(null);
  if (list.data) lastArrived.current = list.data;
  const page = lastArrived.current;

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

  /** Changes filters; any change but the page number goes back to page 1 and clears the selection. */
  const update = useCallback((change: Partial<ListFilters>) => {
    setFilters((current) => ({ ...current, page: 1, ...change }));
    setReloadedBySync(false);
    if (!('page' in change)) setSelected(new Set());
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

  const loading = list.isFetching;
  const error: unknown = list.isError ? list.error : null;
  return { filters, update, query, page, loading, error, reloadedBySync, selected, setSelected, toggle, reload };
}
