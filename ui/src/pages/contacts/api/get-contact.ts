import { send } from '@/generated/commandTable';
import type { ContactRecord } from '../types/contact';

export const getContact = (contactId: string) => send<ContactRecord>('getContact', contactId);
