import { send } from '@/generated/commandTable';
import type { MembershipAction } from '../types/tag';

/** Adds the contacts to the tag, or removes them from it. */
export const changeTagMembership = (collectionId: string, contactIds: string[], action: MembershipAction) =>
  send<{ affected: number }>('changeTagMembership', { collectionId, contactIds, action, confirmed: true });
