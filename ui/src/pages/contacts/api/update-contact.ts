import { send } from '@/generated/commandTable';
import type { ContactRecord, UpdateContactInput } from '../types/contact';

export const updateContact = (input: UpdateContactInput) => send<ContactRecord>('updateContact', input);
