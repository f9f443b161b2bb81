import { send } from '@/generated/commandTable';
import type { MemberPage } from '../types/tag';

/** The tag's first 100 members by name. */
export const listTagContacts = (collectionId: string) =>
  send<MemberPage>('listTagContacts', { collectionId, page: 1, pageSize: 100 });
