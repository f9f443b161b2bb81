import { send } from '@/generated/commandTable';

export const permanentlyDeleteContact = (contactId: string) =>
  send<null>('permanentlyDeleteContact', { contactId, confirmed: true });
