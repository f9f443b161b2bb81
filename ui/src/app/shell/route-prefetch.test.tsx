import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { App } from '@/app/App';
import { notificationPage, securityStatus, snapshot } from '@/test/fixtures';
import { contactRecord, installContactsBackend } from '@/pages/contacts/test/contactsBackend';
import { PREFETCH_FRESH_MS } from '@/pages/contacts/api/prefetch-contact-list';

const frameHandlers = {
  get_security_status: securityStatus(),
  bootstrap_app: snapshot(),
  list_notifications: notificationPage([]),
  list_lead_sources: [],
  contact_sync_run: { applied: 0, archived: 0, deleted: 0 },
  contact_sync_poll: { applied: 0, archived: 0, deleted: 0 },
};

afterEach(() => vi.restoreAllMocks());

describe('contact list prefetch on navigation', () => {
  it('loads the first page once when Contacts is chosen, and again on a later visit', async () => {
    const fake = installContactsBackend([contactRecord({ id: 'c1', displayName: 'Alice Tan' })]);
    Object.assign(fake.handlers, frameHandlers);
    // The clock stands still while the page's code loads, however slowly the machine runs.
    const clicked = Date.now();
    const clock = vi.spyOn(Date, 'now').mockImplementation(() => clicked);
    render(<App />);
    const nav = await screen.findByRole('navigation', { name: 'Primary navigation' });

    await userEvent.click(within(nav).getByRole('button', { name: 'Contacts' }));
    expect(await screen.findByText('Alice Tan')).toBeInTheDocument();
    // The answer asked for on the click is the one the page shows: no second request on mount.
    expect(fake.callsOf('list_contacts')).toHaveLength(1);
    expect(fake.callsOf('list_contacts')[0]?.query).toMatchObject({ lifecycleState: 'active', sort: 'name_asc', page: 1 });

    await userEvent.click(within(nav).getByRole('button', { name: 'Dashboard' }));
    await screen.findByRole('heading', { level: 1, name: 'Dashboard' });
    clock.mockImplementation(() => clicked + PREFETCH_FRESH_MS + 1000);
    await userEvent.click(within(nav).getByRole('button', { name: 'Contacts' }));
    expect(await screen.findByText('Alice Tan')).toBeInTheDocument();
    // A visit after the prefetch's moment reloads the list, as every visit did before.
    await vi.waitFor(() => expect(fake.callsOf('list_contacts').length).toBeGreaterThanOrEqual(2));
  });
});
