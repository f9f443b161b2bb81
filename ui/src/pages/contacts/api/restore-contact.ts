import { send } from '@/generated/commandTable';
import type { ContactRecord } from '../types/contact';

/** Restoring needs no confirmation. */
export const restoreContact = (contactId: string) => send<ContactRecord>('restoreContact', { contactId, confirmed: false });
