// An in-memory stand-in for the contact commands, served through the fake bridge, so page
// tests can follow a contact through create, list, archive and restore.
import { installFakeBridge, type FakeBridge } from '@/test/fakeBridge';
import type { ContactQuery, ContactRecord, CustomFieldDefinition } from '../types/contact';

export function contactRecord(over: Partial<ContactRecord> = {}): ContactRecord {
  return {
    id: 'c1',
    firstName: 'Alice',
    lastName: 'Tan',
    displayName: 'Alice Tan',
    displayNameCustom: false,
    company: null,
    jobTitle: null,
    email: null,
    phone: '+60123456789',
    address: null,
    postalCode: null,
    countryName: null,
    countryCode: null,
    sourceId: 'source-manual',
    sourceName: 'Manual entry',
    preferredLanguage: null,
    languageCode: null,
    birthday: null,
    customerType: null,
    lifetimeValueMinor: 0,
    currencyCode: 'MYR',
    taxNumber: null,
    notes: null,
    consentState: 'opted_in',
    customFields: [],
    tags: ['VIP'],
    lifecycleState: 'active',
    isIncomplete: false,
    countryCallingCode: '60',
    createdAt: 1,
    updatedAt: 1,
    ...over,
  };
}

type Args = Record<string, unknown>;

export function installContactsBackend(initial: ContactRecord[] = [], fields: CustomFieldDefinition[] = []): FakeBridge {
  const store = new Map(initial.map((c) => [c.id, { ...c }]));
  let next = 100;
  const setState = (state: string) => (args: Args) => {
    const { contactId } = args.input as { contactId: string };
    const contact = store.get(contactId)!;
    contact.lifecycleState = state;
    return contact;
  };
  return installFakeBridge({
    list_contacts: (args: Args) => {
      const q = args.query as ContactQuery;
      const search = (q.search ?? '').toLowerCase();
      const matches = [...store.values()].filter(
        (c) =>
          c.lifecycleState === (q.lifecycleState ?? 'active') &&
          (!search ||
            c.displayName.toLowerCase().startsWith(search) ||
            (search.replace(/\D/g, '') !== '' && (c.phone ?? '').includes(search.replace(/\D/g, '')))),
      );
      const start = (q.page - 1) * q.pageSize;
      return { data: matches.slice(start, start + q.pageSize), page: q.page, pageSize: q.pageSize, total: matches.length };
    },
    get_contact: (args: Args) => store.get(args.contactId as string),
    create_contact: (args: Args) => {
      const input = args.input as Record<string, unknown>;
      const id = `c${next++}`;
      const phone = typeof input.phone === 'string' ? `+${input.phone.replace(/\D/g, '')}` : null;
      const record = contactRecord({ ...(input as Partial<ContactRecord>), id, phone, tags: [], lifecycleState: 'active' });
      store.set(id, record);
      return record;
    },
    update_contact: (args: Args) => {
      const input = args.input as ContactRecord;
      const record = { ...store.get(input.id)!, ...input };
      store.set(input.id, record);
      return record;
    },
    archive_contact: setState('archived'),
    restore_contact: setState('active'),
    trash_contact: setState('trash'),
    permanently_delete_contact: (args: Args) => {
      store.delete((args.input as { contactId: string }).contactId);
      return null;
    },
    bulk_contact_action: (args: Args) => {
      const { contactIds, action } = args.input as { contactIds: string[]; action: string };
      for (const id of contactIds) {
        if (action === 'delete') store.delete(id);
        else store.get(id)!.lifecycleState = action === 'restore' ? 'active' : action === 'archive' ? 'archived' : 'trash';
      }
      return { affected: contactIds.length };
    },
    list_contact_custom_fields: (args: Args) => (args.includeInactive ? fields : fields.filter((f) => f.isActive)),
    save_contact_custom_field: (args: Args) => ({ ...(args.input as object), id: 'f-new', isActive: true, options: [] }),
    list_lead_sources: [{ id: 'source-manual', name: 'Manual entry', sourceKey: 'manual' }],
    export_contacts: { fileName: 'contacts.csv', rows: 2, cancelled: false },
  });
}
