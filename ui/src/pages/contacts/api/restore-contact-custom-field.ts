import { send } from '@/generated/commandTable';

// The field actions share the contact action record, so the field's id travels as contactId.
export const restoreContactCustomField = (id: string) =>
  send<null>('restoreContactCustomField', { contactId: id, confirmed: false });
