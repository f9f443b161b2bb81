// Typed wrappers over the command client for the contacts page; no logic, no retries.
import { commandClient } from '@/lib/commands/client';
import type { Payload } from '@/lib/commands/types';
import type {
  BulkAction,
  ContactPage,
  ContactQuery,
  ContactRecord,
  CreateContactInput,
  CustomFieldDefinition,
  ExportFormat,
  FileSaveResult,
  LeadSource,
  SaveCustomFieldDefinitionInput,
  UpdateContactInput,
} from '../types/contact';

const asPayload = (value: object) => value as unknown as Payload;

export const contactsApi = {
  list: (query: ContactQuery) => commandClient.listContacts(asPayload(query)) as Promise<ContactPage>,
  get: (id: string) => commandClient.getContact(id) as Promise<ContactRecord>,
  create: (input: CreateContactInput) => commandClient.createContact(asPayload(input)) as Promise<ContactRecord>,
  update: (input: UpdateContactInput) => commandClient.updateContact(asPayload(input)) as Promise<ContactRecord>,
  archive: (id: string) => commandClient.archiveContact(id, true) as Promise<ContactRecord>,
  restore: (id: string) => commandClient.restoreContact(id) as Promise<ContactRecord>,
  trash: (id: string) => commandClient.trashContact(id, true) as Promise<ContactRecord>,
  deletePermanently: (id: string) => commandClient.permanentlyDeleteContact(id, true) as Promise<null>,
  bulk: (ids: string[], action: BulkAction) =>
    commandClient.bulkContactAction(ids, action, true) as Promise<{ affected: number }>,
  exportContacts: (query: ContactQuery, ids: string[], format: ExportFormat) =>
    commandClient.exportContacts(asPayload(query), ids, format) as Promise<FileSaveResult>,
  listFields: (includeInactive: boolean) =>
    commandClient.listContactCustomFields(includeInactive) as Promise<CustomFieldDefinition[]>,
  saveField: (input: SaveCustomFieldDefinitionInput) =>
    commandClient.saveContactCustomField(asPayload(input)) as Promise<CustomFieldDefinition>,
  deactivateField: (id: string) => commandClient.deactivateContactCustomField(id, true) as Promise<null>,
  restoreField: (id: string) => commandClient.restoreContactCustomField(id) as Promise<null>,
  deleteField: (id: string) => commandClient.permanentlyDeleteContactCustomField(id, true) as Promise<null>,
  listLeadSources: () => commandClient.listLeadSources(false) as Promise<LeadSource[]>,
};
