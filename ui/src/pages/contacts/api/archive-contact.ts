import { send } from '@/generated/commandTable';
import type { ContactRecord } from '../types/contact';

/** Archives after the page asked the user; the confirmation travels with the call. */
export const archiveContact = (contactId: string) => send<ContactRecord>('archiveContact', { contactId, confirmed: true });
