import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { contactRecord, installContactsBackend } from './test/contactsBackend';
import { renderContactsPage } from './test/renderContactsPage';
import type { CustomFieldDefinition } from './types/contact';

// A ceiling for a loaded shared machine, not a timing assertion.
vi.setConfig({ testTimeout: 90_000 });

const many = (n: number) =>
  Array.from({ length: n }, (_, i) => contactRecord({ id: `c${i + 1}`, displayName: `Contact ${String(i + 1).padStart(3, '0')}` }));
const lastQuery = (fake: ReturnType<typeof installContactsBackend>) => fake.callsOf('list_contacts').at(-1)?.query;

// Mantine keeps a select's options mounted while closed and jsdom has no layout to open them
// by, so the test picks the option in the select's own list box.
async function chooseOption(label: string, option: string) {
  const input = screen.getByLabelText(label, { selector: 'input' });
  await userEvent.click(input);
  const listbox = document.querySelector<HTMLElement>(`[role=listbox][aria-labelledby="${input.id}-label"]`)!;
  await userEvent.setup({ pointerEventsCheck: 0 }).click(within(listbox).getByText(option));
}

describe('contacts page paging and filters', () => {
  it('pages on the server and shows the position in the total', async () => {
    const fake = installContactsBackend(many(120));
    renderContactsPage();
    expect(await screen.findByText('1–50 of 120')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Previous page' })).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: 'Next page' }));
    await waitFor(() => expect(lastQuery(fake)).toMatchObject({ page: 2, pageSize: 50 }));
    await userEvent.click(screen.getByRole('button', { name: 'Next page' }));
    expect(await screen.findByText('101–120 of 120')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Next page' })).toBeDisabled();
    expect(screen.getAllByRole('row')).toHaveLength(21); // header and 20 rows: never more than a page
  });

  it('sends the consent filter and calling code, and goes back to page 1', async () => {
    const fake = installContactsBackend(many(120));
    renderContactsPage();
    await userEvent.click(await screen.findByRole('button', { name: 'Next page' }));
    await waitFor(() => expect(lastQuery(fake)).toMatchObject({ page: 2 }));
    await chooseOption('Consent', 'Opted out');
    await waitFor(() => expect(lastQuery(fake)).toMatchObject({ consentState: 'opted_out', page: 1 }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Calling code' }), '+60');
    await waitFor(() => expect(lastQuery(fake)).toMatchObject({ consentState: 'opted_out', countryCallingCode: '60' }));
  });


  it('steps back to the new last page when its only rows are moved away', async () => {
    const fake = installContactsBackend(many(51));
    renderContactsPage();
    await userEvent.click(await screen.findByRole('button', { name: 'Next page' }));
    await userEvent.click(await screen.findByRole('checkbox', { name: 'Select Contact 051' }));
    await userEvent.click(screen.getByRole('button', { name: 'Move selected to trash' }));
    const dialog = await screen.findByRole('dialog', { name: 'Please confirm' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByText('1–50 of 50')).toBeInTheDocument();
    expect(lastQuery(fake)).toMatchObject({ page: 1 });
  });
});

describe('contacts page editing and deletion', () => {
  it('opens a fresh copy for editing and sends the update with its id', async () => {
    const stored = contactRecord({ company: 'Tan Trading', lifetimeValueMinor: 12345, currencyCode: 'MYR' });
    const fake = installContactsBackend([stored]);
    renderContactsPage();
    await userEvent.click(await screen.findByRole('button', { name: 'Actions for Alice Tan' }));
    await userEvent.click(await screen.findByRole('menuitem', { name: 'Edit' }));
    const dialog = await screen.findByRole('dialog', { name: 'Edit contact' });
    expect(fake.callsOf('get_contact')).toEqual([{ contactId: 'c1' }]);
    expect(within(dialog).getByLabelText('Company')).toHaveValue('Tan Trading');
    expect(within(dialog).getByLabelText('Lifetime value')).toHaveValue('123.45');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(fake.callsOf('update_contact')).toHaveLength(1));
    expect(fake.callsOf('update_contact')[0].input).toMatchObject({
      id: 'c1',
      company: 'Tan Trading',
      phone: '+60123456789',
      lifetimeValueMinor: 12345,
      consentState: 'opted_in',
    });
  });

  it('deletes a contact in the trash for good only after confirmation', async () => {
    const fake = installContactsBackend([contactRecord({ lifecycleState: 'trash' })]);
    renderContactsPage();
    await userEvent.click(await screen.findByRole('radio', { name: 'Trash' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Actions for Alice Tan' }));
    await userEvent.click(await screen.findByRole('menuitem', { name: 'Delete permanently' }));
    const dialog = await screen.findByRole('dialog', { name: 'Please confirm' });
    expect(dialog).toHaveTextContent('Permanently delete Alice Tan? This cannot be undone.');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    await waitFor(() =>
      expect(fake.callsOf('permanently_delete_contact')).toEqual([{ input: { contactId: 'c1', confirmed: true } }]),
    );
    expect(await screen.findByText('No contacts match this view.')).toBeInTheDocument();
  });
});

describe('custom field manager', () => {
  const tier: CustomFieldDefinition = {
    id: 'f1', fieldKey: 'tier', label: 'Tier', fieldType: 'text', options: [], sortOrder: 1, isActive: true,
  };

  it('refuses a bad key before sending, then saves a new field', async () => {
    const fake = installContactsBackend([], [tier]);
    renderContactsPage();
    await userEvent.click(await screen.findByRole('button', { name: 'Custom fields' }));
    const dialog = await screen.findByRole('dialog', { name: 'Custom contact fields' });
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Add field' }));
    await userEvent.type(within(dialog).getByRole('textbox', { name: 'Label' }), 'Visits');
    await userEvent.type(within(dialog).getByRole('textbox', { name: 'Key' }), '1visits');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(within(dialog).getByRole('textbox', { name: 'Key' })).toHaveAttribute('aria-invalid', 'true');
    expect(fake.callsOf('save_contact_custom_field')).toEqual([]);
    await userEvent.clear(within(dialog).getByRole('textbox', { name: 'Key' }));
    await userEvent.type(within(dialog).getByRole('textbox', { name: 'Key' }), 'visits');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(fake.callsOf('save_contact_custom_field')).toEqual([
        { input: { fieldKey: 'visits', label: 'Visits', fieldType: 'text', options: [], sortOrder: 2 } },
      ]),
    );
  });

  it('deactivates a field after confirmation', async () => {
    const fake = installContactsBackend([], [tier]);
    fake.handlers.deactivate_contact_custom_field = null;
    renderContactsPage();
    await userEvent.click(await screen.findByRole('button', { name: 'Custom fields' }));
    const dialog = await screen.findByRole('dialog', { name: 'Custom contact fields' });
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Deactivate' }));
    const confirm = await screen.findByRole('dialog', { name: 'Please confirm' });
    expect(confirm).toHaveTextContent('Deactivate Tier? Stored values are kept.');
    await userEvent.click(within(confirm).getByRole('button', { name: 'Confirm' }));
    await waitFor(() =>
      expect(fake.callsOf('deactivate_contact_custom_field')).toEqual([{ input: { contactId: 'f1', confirmed: true } }]),
    );
  });
});

describe('contacts row menu', () => {
  it('opens from the keyboard, keeps the focus on its button and opens again after Escape', async () => {
    installContactsBackend([contactRecord()]);
    renderContactsPage();
    const actions = () => screen.getByRole('button', { name: 'Actions for Alice Tan' });
    (await screen.findByRole('button', { name: 'Actions for Alice Tan' })).focus();
    await userEvent.keyboard('{Enter}');
    expect(await screen.findByRole('menuitem', { name: 'Archive' })).toBeInTheDocument();
    expect(actions()).toHaveAttribute('aria-expanded', 'true');
    await userEvent.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('menuitem', { name: 'Archive' })).not.toBeInTheDocument());
    await waitFor(() => expect(actions()).toHaveFocus());
    expect(actions()).toHaveAttribute('aria-expanded', 'false');
    await userEvent.keyboard('{Enter}');
    expect(await screen.findByRole('menuitem', { name: 'Move to trash' })).toBeInTheDocument();
  });
});
