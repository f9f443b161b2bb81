import { send } from '@/generated/commandTable';
import type { ConsentContact } from '../types/consent';

/** The first 100 active contacts, in the list's default order, for the contact selectors. */
export const listContacts = () => send<{ data: ConsentContact[] }>('listContacts', { page: 1, pageSize: 100, lifecycleState: 'active' });
