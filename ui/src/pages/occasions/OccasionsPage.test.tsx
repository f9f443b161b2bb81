import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { axeViolations } from '@/test/axe';
import { failsWith } from '@/test/fakeBridge';
import { runPageSuite } from '@/test/page-suite';
import { installOccasionsBackend, rule, template, upcoming } from './test/occasions-backend';
import { renderOccasionsPage } from './test/render-occasions-page';

const LISTS = [
  'list_occasions',
  'list_upcoming_occasions',
  'list_occasion_runs',
  'list_tags',
  'list_reply_templates',
  'list_contacts',
  'list_contact_custom_fields',
];

async function openPage(...args: Parameters<typeof renderOccasionsPage>) {
  renderOccasionsPage(...args);
  await screen.findByRole('heading', { level: 1, name: 'Occasions' });
}

const editor = () => screen.getByRole('dialog');
const stepButton = (name: RegExp) => within(editor()).getByRole('button', { name });

async function openRowMenu(name: string) {
  await userEvent.click(await screen.findByRole('button', { name: `Actions: ${name}` }));
}

runPageSuite('occasions page', {
  install: () => installOccasionsBackend(),
  installFailing: () =>
    installOccasionsBackend({}, {
      list_occasions: failsWith('DATABASE_BUSY', 'errors.databaseBusy'),
    }),
  open: () => openPage(),
  heading: 'Occasions',
  loadedText: 'Birthday wishes',
  errorText: 'The local database could not complete the operation.',
});

describe('loading', () => {
  it('asks for the seven lists of the active account and reloads on each filter', async () => {
    const { bridge } = installOccasionsBackend();
    await openPage();
    await screen.findByText('Birthday wishes');
    expect(bridge.callsOf('list_occasions')[0]).toEqual({
      query: { accountId: 'acc-a', status: 'all', occasionType: 'all', includeArchived: false, page: 1, pageSize: 50 },
    });
    expect(bridge.callsOf('list_upcoming_occasions')[0]).toEqual({ query: { days: 30, page: 1, pageSize: 50, accountId: 'acc-a' } });
    expect(bridge.callsOf('list_occasion_runs')[0]).toEqual({ query: { page: 1, pageSize: 50, accountId: 'acc-a' } });
    expect(bridge.callsOf('list_contacts')[0]).toEqual({
      query: { search: '', lifecycleState: 'active', sort: 'updated_desc', page: 1, pageSize: 50 },
    });
    expect(bridge.callsOf('list_contact_custom_fields')[0]).toEqual({ includeInactive: false });

    await userEvent.type(screen.getByRole('searchbox', { name: 'Search occasions' }), 'bd');
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Status' }), 'paused');
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Occasion' }), 'custom_date');
    await waitFor(() =>
      expect(bridge.callsOf('list_occasions').at(-1)).toEqual({
        query: { accountId: 'acc-a', search: 'bd', status: 'paused', occasionType: 'custom_date', includeArchived: false, page: 1, pageSize: 50 },
      }),
    );
    await userEvent.click(screen.getByRole('tab', { name: 'Upcoming' }));
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Range' }), '90');
    await waitFor(() => expect(bridge.callsOf('list_upcoming_occasions').at(-1)).toEqual({ query: { days: 90, page: 1, pageSize: 50, accountId: 'acc-a' } }));
  });

  it('shows the rule row, the counts and a dash for a rule without a next run', async () => {
    installOccasionsBackend({
      rules: [rule({ audience: { tagIds: ['t1', 't2'], excludedTagIds: [], contactIds: ['c1'], consentStates: [] } }), rule({ id: 'r2', name: 'Anniversary', occasionType: 'anniversary', status: 'active', nextRunAt: Date.UTC(2026, 11, 20, 1) })],
    });
    await openPage();
    const row = (await screen.findByText('Birthday wishes')).closest('tr')!;
    expect(within(row).getByText('1 selected')).toBeInTheDocument();
    expect(within(row).getByText('Tags: 2')).toBeInTheDocument();
    expect(within(row).getByText('American English')).toBeInTheDocument();
    expect(within(row).getByText('—')).toBeInTheDocument();
    const other = screen.getAllByRole('row')[2];
    expect(within(other).getByText('All matching contacts')).toBeInTheDocument();
    expect(within(other).getByText('Opted-in contacts')).toBeInTheDocument();
    expect(within(other).queryByText('—')).not.toBeInTheDocument();
    expect(screen.getByText('Need attention').nextSibling).toHaveTextContent('3');
  });

  it('keeps the shown rules when a later load fails, and the contact-sync event reloads every list', async () => {
    const { bridge } = installOccasionsBackend();
    await openPage();
    await screen.findByText('Birthday wishes');
    bridge.handlers.list_occasion_runs = failsWith('INTERNAL_ERROR', 'errors.internal', 'not implemented');
    act(() => {
      window.dispatchEvent(new Event(CONTACT_SYNC_APPLIED_EVENT));
    });
    expect(await screen.findByRole('alert')).toHaveTextContent('not implemented');
    expect(screen.getByText('Birthday wishes')).toBeInTheDocument();
    for (const name of LISTS) expect(bridge.callsOf(name), name).toHaveLength(2);
  });
});

describe('a list that is not available', () => {
  it('shows its error while the other lists stay usable', async () => {
    installOccasionsBackend({}, {
      list_occasion_runs: failsWith('INTERNAL_ERROR', 'errors.internal', 'not implemented'),
    });
    await openPage();
    expect(await screen.findByRole('alert')).toHaveTextContent('not implemented');
    expect(screen.getByText('Birthday wishes')).toBeInTheDocument();
    await userEvent.click(screen.getAllByRole('button', { name: 'Create occasion' })[0]);
    await userEvent.type(within(editor()).getByRole('textbox', { name: 'Occasion name' }), 'Birthdays');
    await userEvent.click(stepButton(/3\. Message/));
    expect(within(editor()).getByRole('button', { name: /birthday_wish/ })).toBeInTheDocument();
  });
});

describe('creating', () => {
  it('disables both create buttons without an account', async () => {
    installOccasionsBackend({ rules: [] });
    await openPage({});
    await screen.findByText('No occasions yet');
    const buttons = screen.getAllByRole('button', { name: 'Create occasion' });
    expect(buttons).toHaveLength(2);
    for (const button of buttons) expect(button).toBeDisabled();
  });

  it('stops at the step checks and keeps the user on the step', async () => {
    installOccasionsBackend({ templates: [] });
    await openPage();
    await userEvent.click(screen.getAllByRole('button', { name: 'Create occasion' })[0]);
    await userEvent.click(stepButton(/3\. Message/));
    expect(within(editor()).getByRole('alert')).toHaveTextContent('Enter an occasion name before continuing.');
    expect(stepButton(/1\. Details/)).toHaveAttribute('aria-current', 'step');
    expect(within(editor()).getByRole('button', { name: 'Back' })).toBeDisabled();

    await userEvent.type(within(editor()).getByRole('textbox', { name: 'Occasion name' }), 'Birthdays');
    expect(within(editor()).queryByRole('alert')).not.toBeInTheDocument();
    await userEvent.click(stepButton(/3\. Message/));
    expect(within(editor()).getByText('No approved templates for this account')).toBeInTheDocument();
    await userEvent.click(within(editor()).getByRole('button', { name: 'Next' }));
    expect(within(editor()).getByRole('alert')).toHaveTextContent('Choose an approved Meta template before continuing.');
    expect(stepButton(/3\. Message/)).toHaveAttribute('aria-current', 'step');
    expect(within(editor()).getByRole('button', { name: 'Save draft' })).toBeDisabled();
    expect(within(editor()).getByText('Choose an account, add a name, and select an approved template before saving.')).toBeInTheDocument();
  });

  it('custom date without a date field leaves the variable empty and the checks stop the user', async () => {
    installOccasionsBackend();
    await openPage();
    await userEvent.click(screen.getAllByRole('button', { name: 'Create occasion' })[0]);
    await userEvent.type(within(editor()).getByRole('textbox', { name: 'Occasion name' }), 'Custom');
    await userEvent.click(within(editor()).getByRole('button', { name: /Custom date/ }));
    expect(within(editor()).getByRole('combobox', { name: 'Date variable' })).toHaveValue('');
    await userEvent.click(within(editor()).getByRole('button', { name: 'Next' }));
    expect(within(editor()).getByRole('alert')).toHaveTextContent('Choose a date variable before continuing.');
  });

  it('activates only after a preview allows it, and an account change on the preview step takes that back', async () => {
    const { bridge } = installOccasionsBackend({ templates: [template(), template({ id: 'tpl-b', name: 'b_wish', accountId: 'acc-b' })] });
    await openPage();
    await screen.findByText('Birthday wishes');
    await userEvent.click(screen.getAllByRole('button', { name: 'Create occasion' })[0]);
    await userEvent.type(within(editor()).getByRole('textbox', { name: 'Occasion name' }), 'Birthdays');
    await userEvent.click(stepButton(/3\. Message/));
    expect(within(editor()).queryByText('b_wish')).not.toBeInTheDocument();
    await userEvent.click(within(editor()).getByRole('button', { name: /birthday_wish/ }));
    await userEvent.click(stepButton(/5\. Preview/));
    const activate = within(editor()).getByRole('button', { name: 'Activate' });
    await waitFor(() => expect(activate).toBeEnabled());
    expect(bridge.callsOf('preview_occasion')).toHaveLength(1);
    expect(bridge.callsOf('preview_occasion')[0]).toMatchObject({ input: { days: 90, draft: { name: 'Birthdays', defaultTemplateId: 'tpl-a', accountId: 'acc-a' } } });
    expect(within(editor()).getByText('Lim Wei')).toBeInTheDocument();

    await userEvent.selectOptions(within(editor()).getByRole('combobox', { name: 'WhatsApp account' }), 'acc-b');
    expect(activate).toBeDisabled();
    // The template was acc-a's: the account change cleared it, so the preview is out of reach.
    await userEvent.click(stepButton(/5\. Preview/));
    expect(within(editor()).getByRole('alert')).toHaveTextContent('Choose an approved Meta template before continuing.');
  });

  it('saves a draft, closes and reloads; a failed save keeps the editor with the reason', async () => {
    const { bridge } = installOccasionsBackend();
    await openPage();
    await screen.findByText('Birthday wishes');
    await userEvent.click(screen.getAllByRole('button', { name: 'Create occasion' })[0]);
    await userEvent.type(within(editor()).getByRole('textbox', { name: 'Occasion name' }), 'Birthdays');
    await userEvent.click(stepButton(/3\. Message/));
    await userEvent.click(within(editor()).getByRole('button', { name: /birthday_wish/ }));
    bridge.handlers.save_occasion = failsWith('CONFLICT', 'errors.conflict', 'choose an approved Meta template for this account');
    await userEvent.click(within(editor()).getByRole('button', { name: 'Save draft' }));
    expect(await within(editor()).findByRole('alert')).toHaveTextContent('choose an approved Meta template for this account');

    bridge.handlers.save_occasion = (args: Record<string, unknown>) => rule(args.input as object);
    await userEvent.click(within(editor()).getByRole('button', { name: 'Save draft' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(bridge.callsOf('save_occasion').at(-1)).toEqual({
      input: {
        accountId: 'acc-a',
        name: 'Birthdays',
        description: '',
        occasionType: 'birthday',
        dateFieldKey: 'birthday',
        defaultTemplateId: 'tpl-a',
        matchPreferredLanguage: true,
        audience: { tagIds: [], excludedTagIds: [], contactIds: [], consentStates: ['opted_in'] },
        schedule: { offsetDays: 0, sendTime: '09:00', timeZone: 'Asia/Kuala_Lumpur', missedRunPolicy: 'catch_up', catchUpHours: 24, feb29Policy: 'feb_28' },
        status: 'draft',
      },
    });
    await waitFor(() => expect(bridge.callsOf('list_occasions')).toHaveLength(2));
  });

  it('sends a test to a contact with a phone and shows a failure in the editor', async () => {
    const { bridge } = installOccasionsBackend();
    await openPage();
    await screen.findByText('Birthday wishes');
    await openRowMenu('Birthday wishes');
    await userEvent.click(await screen.findByRole('menuitem', { name: 'Edit' }));
    expect(await screen.findByRole('dialog', { name: 'Edit occasion' })).toBeInTheDocument();
    await userEvent.click(stepButton(/5\. Preview/));
    const contact = within(editor()).getByRole('combobox', { name: 'Test contact' });
    expect(within(contact).getAllByRole('option').map((o) => o.textContent)).toEqual(['Choose a contact', 'Aisyah Rahman · +60123456789']);
    const send = within(editor()).getByRole('button', { name: 'Send test' });
    expect(send).toBeDisabled();
    await userEvent.selectOptions(contact, 'c1');
    await waitFor(() => expect(send).toBeEnabled());
    await userEvent.click(send);
    expect(await within(editor()).findByText('The test message was queued through the normal campaign safety pipeline.')).toBeInTheDocument();
    expect(bridge.callsOf('test_occasion')[0]).toMatchObject({ input: { contactId: 'c1', confirmed: true, draft: { id: 'r1' } } });

    bridge.handlers.test_occasion = failsWith('INTERNAL_ERROR', 'errors.internal', 'not implemented');
    await userEvent.click(send);
    expect(await within(editor()).findByRole('alert')).toHaveTextContent('not implemented');
    expect(within(editor()).queryByText(/was queued/)).not.toBeInTheDocument();
  });
});

describe('the editor', () => {
  it('passes axe on each of its five steps', async () => {
    installOccasionsBackend();
    await openPage();
    await screen.findByText('Birthday wishes');
    await openRowMenu('Birthday wishes');
    await userEvent.click(await screen.findByRole('menuitem', { name: 'Edit' }));
    await screen.findByRole('dialog', { name: 'Edit occasion' });
    for (const step of [/1\. Details/, /2\. Recipients/, /3\. Message/, /4\. Schedule/, /5\. Preview/]) {
      await userEvent.click(stepButton(step));
      expect(stepButton(step)).toHaveAttribute('aria-current', 'step');
      if (/Preview/.test(step.source)) await within(editor()).findByText('Lim Wei');
      expect(await axeViolations(editor()), step.source).toEqual([]);
    }
  });
});

describe('row actions', () => {
  it.each([
    ['paused', 'Activate', 'resume'],
    ['draft', 'Activate', 'activate'],
    ['active', 'Pause', 'pause'],
    ['draft', 'Clone', 'clone'],
    ['draft', 'Archive', 'archive'],
  ])('on a %s rule, %s sends %s unconfirmed and reloads', async (status, item, action) => {
    const { bridge } = installOccasionsBackend({ rules: [rule({ status })] });
    await openPage();
    await openRowMenu('Birthday wishes');
    await userEvent.click(await screen.findByRole('menuitem', { name: item }));
    await waitFor(() => expect(bridge.callsOf('control_occasion')).toEqual([{ input: { id: 'r1', action, confirmed: false } }]));
    await waitFor(() => expect(bridge.callsOf('list_occasions')).toHaveLength(2));
  });

  it.each([
    ['Cancel', []],
    ['Delete', [{ input: { id: 'r1', action: 'delete', confirmed: true } }]],
  ])('asks before a delete; %s sends %j', async (answer, sent) => {
    const { bridge } = installOccasionsBackend();
    await openPage();
    await openRowMenu('Birthday wishes');
    await userEvent.click(await screen.findByRole('menuitem', { name: 'Delete' }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog).toHaveTextContent('Delete this occasion and its local history? Generated campaign reports are kept.');
    expect(bridge.callsOf('control_occasion')).toEqual([]);
    await userEvent.click(within(dialog).getByRole('button', { name: answer }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    await waitFor(() => expect(bridge.callsOf('control_occasion')).toEqual(sent));
    expect(bridge.callsOf('list_occasions')).toHaveLength(sent.length + 1);
  });

  it('shows a failed action in the alert line and keeps the rows', async () => {
    installOccasionsBackend({}, {
      control_occasion: failsWith('CONFLICT', 'errors.conflict', null),
    });
    await openPage();
    await openRowMenu('Birthday wishes');
    await userEvent.click(await screen.findByRole('menuitem', { name: 'Clone' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('An internal error occurred. Your local data remains unchanged.');
    expect(screen.getByText('Birthday wishes')).toBeInTheDocument();
  });

  it('view history switches to the history tab', async () => {
    installOccasionsBackend();
    await openPage();
    await openRowMenu('Birthday wishes');
    await userEvent.click(await screen.findByRole('menuitem', { name: 'View history' }));
    expect(await screen.findByRole('tab', { name: 'History', selected: true })).toBeInTheDocument();
    const row = screen.getByRole('cell', { name: 'Birthday wishes' }).closest('tr')!;
    expect(within(row).getByText('Completed')).toBeInTheDocument();
    expect(within(row).getAllByRole('cell').map((c) => c.textContent).slice(2, 5)).toEqual(['4', '3', '1']);
  });
});

describe('upcoming sends', () => {
  it('skips one occurrence and reloads the list without it', async () => {
    const { bridge } = installOccasionsBackend({ upcoming: [upcoming(), upcoming({ contactId: 'c2', contactName: 'Lim Wei' })] });
    await openPage();
    await userEvent.click(await screen.findByRole('tab', { name: 'Upcoming' }));
    const item = (await screen.findByText('Aisyah Rahman')).closest('li')!;
    expect(item).toHaveTextContent('Birthday wishes · +60123456789');
    await userEvent.click(within(item).getByRole('button', { name: 'Skip this occurrence' }));
    await waitFor(() => expect(screen.queryByText('Aisyah Rahman')).not.toBeInTheDocument());
    expect(screen.getByText('Lim Wei')).toBeInTheDocument();
    expect(bridge.callsOf('skip_occasion')).toEqual([{ input: { ruleId: 'r1', contactId: 'c1', occurrenceKey: 'birthday:2026-12-20' } }]);
  });

  it('says so when nothing is coming', async () => {
    installOccasionsBackend({ upcoming: [] });
    await openPage();
    await userEvent.click(await screen.findByRole('tab', { name: 'Upcoming' }));
    expect(await screen.findByText('No upcoming occasions')).toBeInTheDocument();
  });
});
