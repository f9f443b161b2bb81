import { send } from '@/generated/commandTable';
import type { ContactRecord } from '../types/contact';

export const trashContact = (contactId: string) => send<ContactRecord>('trashContact', { contactId, confirmed: true });
