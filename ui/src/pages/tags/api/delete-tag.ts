import { send } from '@/generated/commandTable';

/** Deletes the tag and its memberships; the contacts stay. */
export const deleteTag = (id: string) => send<null>('deleteTag', { id, confirmed: true });
