import { send } from '@/generated/commandTable';
import type { OccasionTemplate, Page } from '../types/occasion';

/** The first 50 unarchived Meta templates of every account; the page keeps the approved ones. */
export const listReplyTemplates = () =>
  send<Page<OccasionTemplate>>('listReplyTemplates', {
    kind: 'template',
    search: '',
    category: '',
    includeArchived: false,
    page: 1,
    pageSize: 50,
  });
