import { send } from '@/generated/commandTable';

// The field actions share the contact action record, so the field's id travels as contactId.
export const deactivateContactCustomField = (id: string) =>
  send<null>('deactivateContactCustomField', { contactId: id, confirmed: true });
