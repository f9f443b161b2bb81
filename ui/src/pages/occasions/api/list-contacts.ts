import { send } from '@/generated/commandTable';
import type { OccasionContact, Page } from '../types/occasion';

/** The 50 most recently updated active contacts, for the audience and the test send. */
export const listContacts = () =>
  send<Page<OccasionContact>>('listContacts', { search: '', lifecycleState: 'active', sort: 'updated_desc', page: 1, pageSize: 50 });
