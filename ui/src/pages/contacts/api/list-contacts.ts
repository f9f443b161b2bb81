import { send } from '@/generated/commandTable';
import type { ContactPage, ContactQuery } from '../types/contact';

/** One server page of the list for the query. */
export const listContacts = (query: ContactQuery) => send<ContactPage>('listContacts', query);
