import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createElement, memo, type ComponentProps } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { contactRecord, installContactsBackend } from './test/contactsBackend';
import { renderContactsPage } from './test/renderContactsPage';

// Counts the renders of the real table, behind the same memo the page relies on.
const tableRenders = vi.hoisted(() => ({ count: 0 }));
vi.mock('./components/ContactTable', async (importOriginal) => {
  const real = await importOriginal<typeof import('./components/ContactTable')>();
  const Counted = memo(function CountedContactTable(props: ComponentProps<typeof real.ContactTable>) {
    tableRenders.count += 1;
    return createElement(real.ContactTable, props);
  });
  return { ...real, ContactTable: Counted };
});

describe('contacts search box', () => {
  it('re-renders only itself while the user types, and the table once the search settles', async () => {
    const rows = Array.from({ length: 100 }, (_, i) => contactRecord({ id: `c${i}`, displayName: `Contact ${i}` }));
    const fake = installContactsBackend(rows);
    renderContactsPage();
    await screen.findByText('Contact 0');
    await waitFor(() => expect(fake.callsOf('list_contacts')).toHaveLength(1));
    const before = tableRenders.count;

    await userEvent.type(screen.getByRole('searchbox', { name: 'Search contacts' }), 'Contact 42', { delay: null });
    expect(tableRenders.count).toBe(before);
    expect(fake.callsOf('list_contacts')).toHaveLength(1);

    await waitFor(() => expect(fake.callsOf('list_contacts').at(-1)?.query).toMatchObject({ search: 'Contact 42' }));
    await waitFor(() => expect(tableRenders.count).toBeGreaterThan(before));
  });
});
