// The list's filters as the page holds them, and the query they send.
import type { ConsentState, ContactQuery, ContactSort, LifecycleState } from '../types/contact';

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
