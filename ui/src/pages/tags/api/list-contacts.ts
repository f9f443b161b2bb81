import { send } from '@/generated/commandTable';
import type { MemberPage } from '../types/tag';

/** The first 50 active contacts by name that match the search. */
export const listContacts = (search: string) =>
  send<MemberPage>('listContacts', { search, lifecycleState: 'active', page: 1, pageSize: 50, sort: 'name_asc' });
