import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { axeViolations } from '@/test/axe';
import { failsWith } from '@/test/fakeBridge';
import { contactRecord, installContactsBackend } from './test/contactsBackend';
import { renderContactsPage } from './test/renderContactsPage';
import type { CustomFieldDefinition } from './types/contact';
import { runPageSuite } from '@/test/page-suite';

const alice = contactRecord();
const bob = contactRecord({ id: 'c2', firstName: 'Bob', lastName: 'Lee', displayName: 'Bob Lee', phone: '+6598765432', tags: [] });

// Pastes into a field: the editor has many controlled inputs, and typing key by key is slow.
async function fill(element: HTMLElement, text: string) {
  await userEvent.click(element);
  await userEvent.paste(text);
}

async function openNewContact() {
  await userEvent.click(await screen.findByRole('button', { name: 'New contact' }));
  return screen.findByRole('dialog', { name: 'New contact' });
}

async function confirmDialog() {
  const dialog = await screen.findByRole('dialog', { name: 'Please confirm' });
  await userEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
  await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Please confirm' })).not.toBeInTheDocument());
}

async function rowAction(name: string, action: string) {
  await userEvent.click(await screen.findByRole('button', { name: `Actions for ${name}` }));
  await userEvent.click(await screen.findByRole('menuitem', { name: action }));
}

// A ceiling for a loaded shared machine, not a timing assertion.
vi.setConfig({ testTimeout: 90_000 });

describe('contacts page', () => {
  it('loads the first page of active contacts with consent and tags, and passes axe', async () => {
    const fake = installContactsBackend([alice]);
    const { container } = renderContactsPage();
    const row = (await screen.findByText('Alice Tan')).closest('tr')!;
    expect(within(row).getByText('+60123456789')).toBeInTheDocument();
    expect(within(row).getByText('Opted in')).toBeInTheDocument();
    expect(within(row).getByText('VIP')).toBeInTheDocument();
    expect(fake.callsOf('list_contacts')[0]).toEqual({
      query: { lifecycleState: 'active', sort: 'name_asc', page: 1, pageSize: 50 },
    });
    expect(fake.callsOf('list_lead_sources')).toEqual([{ includeArchived: false }]);
    expect(await axeViolations(container)).toEqual([]);
  });

  it('shows the translated error when the list cannot load', async () => {
    const fake = installContactsBackend();
    fake.handlers.list_contacts = failsWith('DATABASE_BUSY', 'errors.databaseBusy', 'database is locked');
    renderContactsPage('ms-MY');
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Pangkalan data setempat sedang sibuk. Cuba lagi selepas operasi semasa selesai.',
    );
  });

  it('creates a contact with the input it was given and lists the phone in international form', async () => {
    const fake = installContactsBackend();
    renderContactsPage();
    const dialog = await openNewContact();
    await fill(within(dialog).getByLabelText('First name'), 'Siti');
    await fill(within(dialog).getByLabelText('Last name'), 'Aminah');
    await fill(within(dialog).getByLabelText('E-mail'), 'siti@example.com');
    await fill(within(dialog).getByRole('textbox', { name: 'Phone' }), '+60 (12) 345-6789');
    await fill(within(dialog).getByLabelText('Lifetime value'), '120.5');
    await fill(within(dialog).getByLabelText('Birthday'), '1990-02-28');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));

    await waitFor(() => expect(fake.callsOf('create_contact')).toHaveLength(1));
    expect(fake.callsOf('create_contact')[0].input).toEqual({
      firstName: 'Siti',
      lastName: 'Aminah',
      displayName: 'Siti Aminah',
      displayNameCustom: false,
      email: 'siti@example.com',
      phone: '+60 (12) 345-6789',
      birthday: '1990-02-28',
      // The field opens with the built-in manual source, which a new contact keeps.
      sourceId: 'source-manual',
      lifetimeValueMinor: 12050,
      currencyCode: 'MYR',
      consentState: 'unknown',
      allowDuplicate: false,
      customFields: [],
    });
    const row = (await screen.findByText('Siti Aminah')).closest('tr')!;
    expect(within(row).getByText('+60123456789')).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('Siti Aminah was saved.');
  });

  it('refuses a duplicate phone with the translated message, not the detail, and keeps the form', async () => {
    const fake = installContactsBackend([alice]);
    fake.handlers.create_contact = failsWith('CONFLICT', 'errors.conflict', 'phone is already used by another contact');
    renderContactsPage('zh-CN');
    await userEvent.click(await screen.findByRole('button', { name: '新建联系人' }));
    const dialog = await screen.findByRole('dialog', { name: '新建联系人' });
    await fill(within(dialog).getByLabelText('名'), 'Ali');
    await fill(within(dialog).getByRole('textbox', { name: '电话' }), '+60123456789');
    await userEvent.click(within(dialog).getByRole('button', { name: '保存' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent('该操作与当前状态冲突。');
    expect(screen.queryByText('phone is already used by another contact')).not.toBeInTheDocument();
    expect(within(dialog).getByLabelText('名')).toHaveValue('Ali');
  });

  it('blocks an invalid e-mail before sending and highlights that field', async () => {
    const fake = installContactsBackend();
    renderContactsPage();
    const dialog = await openNewContact();
    await fill(within(dialog).getByLabelText('First name'), 'Siti');
    await fill(within(dialog).getByLabelText('E-mail'), 'siti.example.com');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    const email = within(dialog).getByLabelText('E-mail');
    expect(email).toHaveAttribute('aria-invalid', 'true');
    expect(within(dialog).getByText('Enter an e-mail address such as name@example.com.')).toBeInTheDocument();
    expect(within(dialog).getByLabelText('First name')).not.toHaveAttribute('aria-invalid', 'true');
    expect(fake.callsOf('create_contact')).toEqual([]);
  });

  it('sends the search after typing and finds by name prefix and by part of the phone', async () => {
    const fake = installContactsBackend([alice, bob]);
    renderContactsPage();
    await screen.findByText('Bob Lee');
    await userEvent.type(screen.getByRole('searchbox', { name: 'Search contacts' }), 'Ali');
    await waitFor(() => expect(fake.callsOf('list_contacts').at(-1)?.query).toMatchObject({ search: 'Ali', page: 1 }));
    await waitFor(() => expect(screen.queryByText('Bob Lee')).not.toBeInTheDocument());
    expect(screen.getByText('Alice Tan')).toBeInTheDocument();
    // Typing is deferred: the intermediate texts "A" and "Al" were never sent.
    expect(fake.callsOf('list_contacts').map((c) => (c.query as { search?: string }).search)).not.toContain('A');

    await userEvent.clear(screen.getByRole('searchbox', { name: 'Search contacts' }));
    await userEvent.type(screen.getByRole('searchbox', { name: 'Search contacts' }), '98765');
    expect(await screen.findByText('Bob Lee')).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText('Alice Tan')).not.toBeInTheDocument());
  });

  it('archives after confirmation, then restores from the archived view', async () => {
    const fake = installContactsBackend([alice]);
    renderContactsPage();
    await rowAction('Alice Tan', 'Archive');
    await confirmDialog();
    expect(fake.callsOf('archive_contact')).toEqual([{ input: { contactId: 'c1', confirmed: true } }]);
    expect(await screen.findByText('No contacts match this view.')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('radio', { name: 'Archived' }));
    await rowAction('Alice Tan', 'Restore');
    expect(fake.callsOf('restore_contact')).toEqual([{ input: { contactId: 'c1', confirmed: false } }]);
    expect(await screen.findByText('No contacts match this view.')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('radio', { name: 'Active' }));
    expect(await screen.findByText('Alice Tan')).toBeInTheDocument();
  });

  it('does nothing when the archive is not confirmed', async () => {
    const fake = installContactsBackend([alice]);
    renderContactsPage();
    await rowAction('Alice Tan', 'Archive');
    const dialog = await screen.findByRole('dialog', { name: 'Please confirm' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(fake.callsOf('archive_contact')).toEqual([]);
  });

  it('trashes two selected rows in bulk after one confirmation and empties the selection', async () => {
    const fake = installContactsBackend([alice, bob]);
    renderContactsPage();
    await userEvent.click(await screen.findByRole('checkbox', { name: 'Select Alice Tan' }));
    await userEvent.click(screen.getByRole('checkbox', { name: 'Select Bob Lee' }));
    const bar = screen.getByRole('region', { name: 'Actions for the selected contacts' });
    expect(bar).toHaveTextContent('2 selected');
    await userEvent.click(within(bar).getByRole('button', { name: 'Move selected to trash' }));
    expect(await screen.findByRole('dialog', { name: 'Please confirm' })).toHaveTextContent(
      'Move 2 selected contacts to the trash?',
    );
    await confirmDialog();
    expect(fake.callsOf('bulk_contact_action')).toEqual([
      { input: { contactIds: ['c1', 'c2'], action: 'trash', confirmed: true } },
    ]);
    expect(await screen.findByText('No contacts match this view.')).toBeInTheDocument();
    expect(screen.queryByRole('region', { name: 'Actions for the selected contacts' })).not.toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('2 contacts updated.');
  });

  it('reloads the list, fields and lead sources on the contact-sync event, clearing the selection', async () => {
    const fake = installContactsBackend([alice]);
    renderContactsPage();
    await userEvent.click(await screen.findByRole('checkbox', { name: 'Select Alice Tan' }));
    const before = fake.callsOf('list_contacts').length;
    fake.handlers.list_lead_sources = failsWith('NOT_FOUND', 'errors.notFound');
    act(() => {
      window.dispatchEvent(new Event(CONTACT_SYNC_APPLIED_EVENT));
    });
    await waitFor(() => expect(fake.callsOf('list_contacts').length).toBe(before + 1));
    expect(fake.callsOf('list_contact_custom_fields')).toHaveLength(2);
    expect(await screen.findByRole('alert')).toHaveTextContent('The local database could not complete the operation.');
    expect(screen.queryByRole('region', { name: 'Actions for the selected contacts' })).not.toBeInTheDocument();
  });

  it('shows the database error when the list reload after a sync fails', async () => {
    const fake = installContactsBackend([alice]);
    renderContactsPage();
    await screen.findByText('Alice Tan');
    fake.handlers.list_contacts = failsWith('DATABASE_BUSY', 'errors.databaseBusy');
    act(() => {
      window.dispatchEvent(new Event(CONTACT_SYNC_APPLIED_EVENT));
    });
    expect(await screen.findByRole('alert')).toHaveTextContent('The local database could not complete the operation.');
  });

  it('opens the editor on its first field and focuses the first field in error on a refused save', async () => {
    const fake = installContactsBackend([]);
    renderContactsPage();
    const dialog = await openNewContact();
    const firstName = within(dialog).getByRole('textbox', { name: 'First name' });
    await waitFor(() => expect(firstName).toHaveFocus());
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(within(dialog).getByRole('textbox', { name: 'First name' })).toHaveFocus());
    expect(firstName).toHaveAttribute('aria-invalid', 'true');
    expect(within(dialog).getByText('Please review the highlighted information.')).toBeInTheDocument();
    expect(fake.callsOf('create_contact')).toEqual([]);
  });

  it('asks before discarding changes on close, and closes an untouched editor at once', async () => {
    installContactsBackend([]);
    renderContactsPage();
    let dialog = await openNewContact();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'New contact' })).not.toBeInTheDocument());

    dialog = await openNewContact();
    await fill(within(dialog).getByRole('textbox', { name: 'First name' }), 'Aisyah');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    const prompt = await screen.findByRole('dialog', { name: 'Please confirm' });
    expect(prompt).toHaveTextContent('Close the editor and discard your changes?');
    await userEvent.click(within(prompt).getByRole('button', { name: 'Cancel' }));
    expect(screen.getByRole('textbox', { name: 'First name' })).toHaveValue('Aisyah');

    await userEvent.click(within(screen.getByRole('dialog', { name: 'New contact' })).getByRole('button', { name: 'Cancel' }));
    await userEvent.click(within(await screen.findByRole('dialog', { name: 'Please confirm' })).getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'New contact' })).not.toBeInTheDocument());
  });

  it('keeps the editor free of accessibility violations', async () => {
    installContactsBackend([], [
      { id: 'f1', fieldKey: 'tier', label: 'Tier', fieldType: 'multi_select', options: ['Gold'], sortOrder: 1, isActive: true },
    ]);
    renderContactsPage();
    await openNewContact();
    expect(await axeViolations(document.body)).toEqual([]);
  });

  it('keeps the custom fields in the editor when the lead sources cannot load', async () => {
    const fake = installContactsBackend([], [
      { id: 'f1', fieldKey: 'visits', label: 'Visits', fieldType: 'number', options: [], sortOrder: 1, isActive: true },
    ]);
    fake.handlers.list_lead_sources = failsWith('INTERNAL_ERROR', 'errors.internal', 'not implemented');
    renderContactsPage();
    expect(await screen.findByRole('alert')).toHaveTextContent('The local database could not complete the operation.');
    const dialog = await openNewContact();
    expect(within(dialog).getByLabelText('Visits')).toBeInTheDocument();
  });

  it('sends custom values by their type and leaves an empty one null', async () => {
    const defs: CustomFieldDefinition[] = [
      { id: 'f1', fieldKey: 'visits', label: 'Visits', fieldType: 'number', options: [], sortOrder: 1, isActive: true },
      { id: 'f2', fieldKey: 'member', label: 'Member', fieldType: 'boolean', options: [], sortOrder: 2, isActive: true },
      { id: 'f3', fieldKey: 'joined', label: 'Joined', fieldType: 'date', options: [], sortOrder: 3, isActive: true },
      { id: 'f4', fieldKey: 'note', label: 'Note', fieldType: 'text', options: [], sortOrder: 4, isActive: true },
    ];
    const fake = installContactsBackend([], defs);
    renderContactsPage();
    const dialog = await openNewContact();
    await fill(within(dialog).getByLabelText('First name'), 'Siti');
    await fill(within(dialog).getByLabelText('Visits'), '3');
    await userEvent.click(within(dialog).getByLabelText('Member'));
    await fill(within(dialog).getByLabelText('Joined'), '2024-05-01');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(fake.callsOf('create_contact')).toHaveLength(1));
    expect((fake.callsOf('create_contact')[0].input as { customFields: unknown }).customFields).toEqual([
      { fieldDefinitionId: 'f1', value: 3 },
      { fieldDefinitionId: 'f2', value: true },
      { fieldDefinitionId: 'f3', value: '2024-05-01' },
      { fieldDefinitionId: 'f4', value: null },
    ]);
  });

  it('exports the current query and the selected ids as tab-separated text', async () => {
    const fake = installContactsBackend([alice, bob]);
    renderContactsPage();
    await userEvent.click(await screen.findByRole('checkbox', { name: 'Select Bob Lee' }));
    await userEvent.click(screen.getByRole('button', { name: 'Export' }));
    await userEvent.click(await screen.findByRole('menuitem', { name: 'Tab-separated text' }));
    await waitFor(() => expect(fake.callsOf('export_contacts')).toHaveLength(1));
    expect(fake.callsOf('export_contacts')[0]).toEqual({
      input: {
        query: { lifecycleState: 'active', sort: 'name_asc', page: 1, pageSize: 50 },
        contactIds: ['c2'],
        format: 'txt',
      },
    });
    expect(await screen.findByRole('status')).toHaveTextContent('2 contacts exported to contacts.csv.');
  });

  describe('in a browser, where the back end keeps the file for the page', () => {
    const url = '/downloads/0123456789abcdef0123456789abcdef';
    const startBrowserExport = async (answer: (request: Request) => Response) => {
      window.sessionStorage.setItem('lumapost.launchToken', 'launch-token');
      const fetched: Request[] = [];
      vi.stubGlobal('fetch', async (input: RequestInfo, init?: RequestInit) => {
        const request = new Request(new URL(String(input), 'http://127.0.0.1'), init);
        fetched.push(request);
        return answer(request);
      });
      const saved: Array<{ name: string; href: string }> = [];
      // jsdom has no object URLs; each test puts its own in place.
      URL.createObjectURL = vi.fn(() => 'blob:export');
      URL.revokeObjectURL = vi.fn();
      vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
        saved.push({ name: this.download, href: this.href });
      });
      const fake = installContactsBackend([alice, bob]);
      fake.handlers.export_contacts = { fileName: 'contacts.txt', rows: 1212, cancelled: false, downloadUrl: url };
      renderContactsPage();
      await userEvent.click(await screen.findByRole('button', { name: 'Export' }));
      await userEvent.click(await screen.findByRole('menuitem', { name: 'Tab-separated text' }));
      return { fetched, saved };
    };
    afterEach(() => {
      vi.unstubAllGlobals();
      vi.restoreAllMocks();
      window.sessionStorage.clear();
    });

    it('downloads the file with the launch token and reports the count and the file', async () => {
      const { fetched, saved } = await startBrowserExport(() => new Response('first_name\n', { status: 200 }));
      expect(await screen.findByRole('status')).toHaveTextContent('1,212 contacts exported to contacts.txt.');
      expect(fetched).toHaveLength(1);
      expect(new URL(fetched[0].url).pathname).toBe(url);
      expect(fetched[0].headers.get('Authorization')).toBe('Bearer launch-token');
      expect(saved).toEqual([{ name: 'contacts.txt', href: 'blob:export' }]);
    });

    it('says the export failed when the file cannot be fetched', async () => {
      const { saved } = await startBrowserExport(() => new Response(null, { status: 404 }));
      expect(await screen.findByRole('alert')).toHaveTextContent('An internal error occurred.');
      expect(screen.queryByText(/exported to/)).not.toBeInTheDocument();
      expect(saved).toEqual([]);
    });
  });
});

runPageSuite('contacts page', {
  install: () => installContactsBackend([alice]),
  installFailing: () => {
    installContactsBackend([alice]).handlers.list_contacts = failsWith('DATABASE_BUSY', 'errors.databaseBusy');
  },
  render: () => renderContactsPage(),
  heading: 'Contacts',
  loadedText: 'Alice Tan',
  errorText: 'The local database is busy. Try again after the current operation finishes.',
});
