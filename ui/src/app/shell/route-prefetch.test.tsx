import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { App } from '@/app/App';
import { notificationPage, securityStatus, snapshot } from '@/test/fixtures';
import { contactRecord, installContactsBackend } from '@/pages/contacts/test/contactsBackend';
import { PREFETCH_FRESH_MS } from '@/pages/contacts/api/prefetch-contact-list';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';

const frameHandlers = {
  get_security_status: securityStatus(),
  bootstrap_app: snapshot(),
  list_notifications: notificationPage([]),
  list_lead_sources: [],
  contact_sync_run: { applied: 0, archived: 0, deleted: 0 },
  contact_sync_poll: { applied: 0, archived: 0, deleted: 0 },
};

afterEach(() => vi.restoreAllMocks());

/** The frame over one contact, Alice Tan, with the clock standing still at the start. */
async function startFrame() {
  const fake = installContactsBackend([contactRecord({ id: 'c1', displayName: 'Alice Tan' })]);
  Object.assign(fake.handlers, frameHandlers);
  // The clock stands still while the page's code loads, however slowly the machine runs.
  const started = Date.now();
  const clock = vi.spyOn(Date, 'now').mockImplementation(() => started);
  render(<App />);
  const nav = await screen.findByRole('navigation', { name: 'Primary navigation' });
  return { fake, clock, started, nav };
}

describe('contact list prefetch on navigation', () => {
  it('loads the first page once when Contacts is chosen, and again on a later visit', async () => {
    const { fake, clock, started: clicked, nav } = await startFrame();

    await userEvent.click(within(nav).getByRole('button', { name: 'Contacts' }));
    expect(await screen.findByText('Alice Tan')).toBeInTheDocument();
    // The one answer, asked for after the start or on the click, is the one the page shows: no second request on mount.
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

  it('asks for the first page once the frame has shown, and a visit soon after takes that answer', async () => {
    const { fake, nav } = await startFrame();
    // Asked for before anyone chose Contacts.
    await vi.waitFor(() => expect(fake.callsOf('list_contacts')).toHaveLength(1));
    expect(fake.callsOf('list_contacts')[0]?.query).toMatchObject({ lifecycleState: 'active', sort: 'name_asc', page: 1 });

    await userEvent.click(within(nav).getByRole('button', { name: 'Contacts' }));
    expect(await screen.findByText('Alice Tan')).toBeInTheDocument();
    expect(fake.callsOf('list_contacts')).toHaveLength(1);
  });

  it('a visit after the early answer has gone stale loads the list as a first visit does, without showing it', async () => {
    const { fake, clock, started, nav } = await startFrame();
    await vi.waitFor(() => expect(fake.callsOf('list_contacts')).toHaveLength(1));
    // Let the early answer land in the cache before the clock moves on.
    await new Promise((resolve) => setTimeout(resolve, 50));

    // The list changed meanwhile, and the visit's own request is held.
    let answer: (page: unknown) => void = () => undefined;
    const later = { data: [contactRecord({ id: 'c2', displayName: 'Bob Lee' })], total: 1, page: 1, pageSize: 50 };
    fake.handlers.list_contacts = () => new Promise((resolve) => (answer = resolve));
    clock.mockImplementation(() => started + PREFETCH_FRESH_MS + 1000);
    await userEvent.click(within(nav).getByRole('button', { name: 'Contacts' }));
    await vi.waitFor(() => expect(fake.callsOf('list_contacts')).toHaveLength(2));
    expect(await screen.findByRole('heading', { level: 1, name: 'Contacts' })).toBeInTheDocument();
    expect(screen.queryByText('Alice Tan')).toBeNull();
    answer(later);
    expect(await screen.findByText('Bob Lee')).toBeInTheDocument();
    expect(screen.queryByText('Alice Tan')).toBeNull();
  });

  it('a sync that changes contacts after the start drops the early answer, even one still on its way', async () => {
    for (const arrived of [true, false]) {
      const { fake, nav } = await startFrame();
      let early: (page: unknown) => void = () => undefined;
      const before = { data: [contactRecord({ id: 'c1', displayName: 'Alice Tan' })], total: 1, page: 1, pageSize: 50 };
      if (!arrived) fake.handlers.list_contacts = () => new Promise((resolve) => (early = resolve));
      await vi.waitFor(() => expect(fake.callsOf('list_contacts')).toHaveLength(1));
      if (arrived) await new Promise((resolve) => setTimeout(resolve, 50));

      const after = { data: [contactRecord({ id: 'c2', displayName: 'Bob Lee' })], total: 1, page: 1, pageSize: 50 };
      fake.handlers.list_contacts = after;
      window.dispatchEvent(new Event(CONTACT_SYNC_APPLIED_EVENT));
      early(before);
      await userEvent.click(within(nav).getByRole('button', { name: 'Contacts' }));
      expect(await screen.findByText('Bob Lee')).toBeInTheDocument();
      expect(screen.queryByText('Alice Tan')).toBeNull();
      expect(fake.callsOf('list_contacts')).toHaveLength(2);
      cleanup();
      vi.restoreAllMocks();
    }
  });
});
