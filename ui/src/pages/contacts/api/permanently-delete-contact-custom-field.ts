import { send } from '@/generated/commandTable';

// The field actions share the contact action record, so the field's id travels as contactId.
export const permanentlyDeleteContactCustomField = (id: string) =>
  send<null>('permanentlyDeleteContactCustomField', { contactId: id, confirmed: true });
