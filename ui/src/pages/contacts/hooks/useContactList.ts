// The list's query, its current page from the back end and the row selection. Only one page
// is ever held, so the list costs the same with a hundred contacts or a hundred thousand.
import { useDebouncedValue } from '@mantine/hooks';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { contactsApi } from '../api/contacts-api';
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
  const [filters, setFilters] = useState<ListFilters>(initialFilters);
  const [deferredSearch] = useDebouncedValue(filters.search, SEARCH_DEFER_MS);
  const [page, setPage] = useState<ContactPage | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<unknown>(null);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [reloadCount, setReloadCount] = useState(0);
  const [reloadedBySync, setReloadedBySync] = useState(false);
  const latest = useRef(0);

  const query = useMemo(() => queryFor(filters, deferredSearch), [filters, deferredSearch]);

  useEffect(() => {
    const ticket = ++latest.current;
    setLoading(true);
    contactsApi
      .list(query)
      .then((result) => {
        if (ticket !== latest.current) return;
        setPage(result);
        setError(null);
        // Trashing or archiving the last rows of the last page leaves it empty: show the new last page.
        const lastPage = Math.max(1, Math.ceil(result.total / query.pageSize));
        if (result.data.length === 0 && query.page > lastPage) setFilters((f) => ({ ...f, page: lastPage }));
      })
      .catch((reason: unknown) => {
        if (ticket === latest.current) setError(reason);
      })
      .finally(() => {
        if (ticket === latest.current) setLoading(false);
      });
  }, [query, reloadCount]);

  /** Changes filters; any change but the page number goes back to page 1 and clears the selection. */
  const update = useCallback((change: Partial<ListFilters>) => {
    setFilters((current) => ({ ...current, page: 1, ...change }));
    setReloadedBySync(false);
    if (!('page' in change)) setSelected(new Set());
  }, []);

  /** Loads the current query again; `bySync` marks a reload the contact sync asked for. */
  const reload = useCallback((clearSelection = true, bySync = false) => {
    if (clearSelection) setSelected(new Set());
    setReloadedBySync(bySync);
    setReloadCount((n) => n + 1);
  }, []);

  const toggle = useCallback((id: string, on: boolean) => {
    setSelected((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  }, []);

  return { filters, update, query, page, loading, error, reloadedBySync, selected, setSelected, toggle, reload };
}
