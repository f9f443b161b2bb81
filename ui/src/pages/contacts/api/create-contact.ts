import { send } from '@/generated/commandTable';
import type { ContactRecord, CreateContactInput } from '../types/contact';

export const createContact = (input: CreateContactInput) => send<ContactRecord>('createContact', input);
