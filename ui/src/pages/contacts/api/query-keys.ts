// The contacts page's entries in the query cache. Every key starts with the page's root, so one
// invalidation of the root (after a change, or when the contact sync applied) reloads them all.
import { queryRoots } from '@/lib/query-client';
import type { ContactQuery } from '../types/contact';

export const contactKeys = {
  all: [queryRoots.contacts] as const,
  lists: [queryRoots.contacts, 'list'] as const,
  list: (query: ContactQuery) => [queryRoots.contacts, 'list', query] as const,
  fields: (includeInactive: boolean) => [queryRoots.contacts, 'fields', includeInactive] as const,
  leadSources: [queryRoots.contacts, 'lead-sources'] as const,
};
