import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { renderApp } from '@/test/render-app';
import { axeViolations } from '@/test/axe';
import { failsWith, installFakeBridge } from '@/test/fakeBridge';
import { notificationPage, securityStatus, snapshot } from '@/test/fixtures';
import type { AccountRecord } from './types/account';
import { checkAccountFields } from './components/account-form';
import { connectionAction } from './components/account-display';
import { runPageSuite } from '@/test/page-suite';

const account = (over: Partial<AccountRecord> = {}): AccountRecord => ({
  id: 'a1',
  displayName: 'Shop line',
  identityDisplay: '+60 12-345 6789',
  transportType: 'meta_cloud',
  connectionState: 'connected',
  lastConnectedAt: null,
  lastErrorCode: null,
  capabilities: { supportsText: true, supportsImages: true, supportsVideo: false, supportsDocuments: true, supportsVoice: false },
  metaCloud: { wabaId: '123456', phoneNumberId: '654321', graphApiVersion: 'v21.0' },
  ...over,
});

/** A back end holding a list of accounts that the account commands change. */
function backEnd(initial: AccountRecord[] = []) {
  const state = { accounts: initial };
  const fake = installFakeBridge({
    get_security_status: securityStatus(),
    bootstrap_app: () => snapshot({ accounts: state.accounts }),
    list_notifications: notificationPage([]),
    contact_sync_run: { applied: 0, archived: 0, deleted: 0 },
    contact_sync_poll: { applied: 0, archived: 0, deleted: 0 },
    list_account_sending_health: [],
    remove_messaging_account: (args: Record<string, unknown>) => {
      const { accountId } = args.input as { accountId: string };
      state.accounts = state.accounts.filter((a) => a.id !== accountId);
      return null;
    },
  });
  return { fake, state };
}

async function openAccounts() {
  renderApp();
  const nav = await screen.findByRole('navigation', { name: 'Primary navigation' });
  await userEvent.click(within(nav).getByRole('button', { name: 'Accounts' }));
  await screen.findByRole('heading', { level: 1, name: 'Accounts' });
}

const card = (id: string) => document.querySelector(`[data-account-id="${id}"]`) as HTMLElement;

async function fillForm(token: string, ids = '123456') {
  await userEvent.click(screen.getByRole('button', { name: 'Add account' }));
  await userEvent.type(screen.getByLabelText(/Account display name/), ' Shop line ');
  await userEvent.type(screen.getByLabelText(/WABA ID/), ids);
  await userEvent.type(screen.getByLabelText(/Phone Number ID/), '654321');
  await userEvent.type(screen.getByLabelText(/System-user access token/), token);
}

const TOKEN = 'EAAG-valid-token-0123456789';

describe('connection action', () => {
  it.each([
    ['connected', 'disconnect', false],
    ['awaiting_authentication', 'disconnect', false],
    ['not_configured', 'connect', false],
    ['connecting', 'reconnect', true],
    ['reconnecting', 'reconnect', true],
    ['disconnected', 'reconnect', false],
    ['expired', 'reconnect', false],
    ['error', 'reconnect', false],
  ])('%s offers %s (disabled: %s)', (state, action, disabled) => {
    expect(connectionAction(state)).toEqual({ action, disabled });
  });
});

describe('registration field checks', () => {
  const fields = { displayName: 'Shop', wabaId: '123456', phoneNumberId: '654321' };
  it.each([
    ['complete fields', fields, 'x'.repeat(20), {}],
    ['a blank name', { ...fields, displayName: '  ' }, 'x'.repeat(20), { displayName: 'accounts.fieldRequired' }],
    ['a 4-digit WABA ID', { ...fields, wabaId: '1234' }, 'x'.repeat(20), { wabaId: 'accounts.idFormat' }],
    ['a 33-digit phone number ID', { ...fields, phoneNumberId: '1'.repeat(33) }, 'x'.repeat(20), { phoneNumberId: 'accounts.idFormat' }],
    ['an ID with a space', { ...fields, wabaId: '123 456' }, 'x'.repeat(20), { wabaId: 'accounts.idFormat' }],
    ['no token', fields, '', { accessToken: 'accounts.fieldRequired' }],
    ['a 19-character token', fields, 'x'.repeat(19), { accessToken: 'accounts.tokenLength' }],
    ['a 20-code-point token of astral characters', fields, '😀'.repeat(20), {}],
    ['a 4097-character token', fields, 'x'.repeat(4097), { accessToken: 'accounts.tokenLength' }],
  ])('%s', (_label, input, token, expected) => {
    expect(checkAccountFields(input, token)).toEqual(expected);
  });
});

describe('accounts page', () => {
  it('with no accounts shows the empty panel and a disabled switcher', async () => {
    backEnd();
    await openAccounts();
    expect(screen.getByText('No messaging accounts have been added.')).toBeInTheDocument();
    expect(screen.getByRole('combobox', { name: 'Switch messaging account' })).toBeDisabled();
    expect(await axeViolations(document.body)).toEqual([]);
  });

  it('registers an account through the form and shows it connected', async () => {
    const { fake, state } = backEnd();
    fake.handlers.create_meta_cloud_account = () => {
      state.accounts = [account()];
      return state.accounts[0];
    };
    await openAccounts();
    await fillForm(TOKEN);
    await userEvent.click(screen.getByRole('button', { name: 'Validate with Meta and add' }));
    expect(await screen.findByRole('status')).toHaveTextContent('The Meta WhatsApp account was validated and connected.');
    expect(fake.callsOf('create_meta_cloud_account')).toEqual([
      { input: { displayName: ' Shop line ', wabaId: '123456', phoneNumberId: '654321', accessToken: TOKEN } },
    ]);
    expect(within(card('a1')).getByText('Connected')).toBeInTheDocument();
    expect(within(card('a1')).getByRole('button', { name: 'Disconnect' })).toBeEnabled();
    expect(screen.queryByLabelText(/System-user access token/)).not.toBeInTheDocument();
  });

  it('shows a rejected token as the coded error text, keeps the ids and empties the token', async () => {
    const { fake } = backEnd();
    fake.handlers.create_meta_cloud_account = failsWith('AUTHENTICATION_REQUIRED', 'errors.authenticationRequired', 'Graph 190');
    await openAccounts();
    await fillForm(TOKEN);
    await userEvent.click(screen.getByRole('button', { name: 'Validate with Meta and add' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('The messaging account must be authenticated again.');
    expect(screen.queryByText(/Graph 190/)).not.toBeInTheDocument();
    expect(screen.getByText('No messaging accounts have been added.')).toBeInTheDocument();
    expect(screen.getByLabelText(/WABA ID/)).toHaveValue('123456');
    expect(screen.getByLabelText(/Account display name/)).toHaveValue(' Shop line ');
    expect(screen.getByLabelText(/System-user access token/)).toHaveValue('');
    expect(screen.getByRole('button', { name: 'Validate with Meta and add' })).toBeDisabled();
  });

  it.each([
    ['a 19-character token', 'x'.repeat(19), '123456'],
    ['a 4-digit id', TOKEN, '1234'],
  ])('stops %s before sending', async (_, token, ids) => {
    const { fake } = backEnd();
    await openAccounts();
    await fillForm(token, ids);
    await userEvent.click(screen.getByRole('button', { name: 'Validate with Meta and add' }));
    expect(fake.callsOf('create_meta_cloud_account')).toEqual([]);
  });

  it('keeps the submit button disabled for a name of spaces only', async () => {
    backEnd();
    await openAccounts();
    await userEvent.click(screen.getByRole('button', { name: 'Add account' }));
    await userEvent.type(screen.getByLabelText(/Account display name/), '   ');
    await userEvent.type(screen.getByLabelText(/WABA ID/), '123456');
    await userEvent.type(screen.getByLabelText(/Phone Number ID/), '654321');
    await userEvent.type(screen.getByLabelText(/System-user access token/), TOKEN);
    expect(screen.getByRole('button', { name: 'Validate with Meta and add' })).toBeDisabled();
  });

  it('asks before removing; declining sends nothing, confirming removes the account', async () => {
    const { fake } = backEnd([account(), account({ id: 'a2', displayName: 'Second line' })]);
    await openAccounts();
    await userEvent.click(within(card('a1')).getByRole('button', { name: 'Remove' }));
    const ask = within(card('a1')).getByRole('alertdialog', {
      name: 'Remove this account from active use? Historical CRM records are preserved.',
    });
    await userEvent.click(within(ask).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('alertdialog')).not.toBeInTheDocument();
    expect(fake.callsOf('remove_messaging_account')).toEqual([]);
    await userEvent.click(within(card('a2')).getByRole('button', { name: 'Remove' }));
    await userEvent.click(within(card('a2')).getByRole('button', { name: 'Remove account' }));
    expect(await screen.findByRole('status')).toHaveTextContent('The account state was updated locally.');
    expect(fake.callsOf('remove_messaging_account')).toEqual([{ input: { accountId: 'a2', confirmed: true } }]);
    expect(card('a2')).toBeNull();
  });

  it('offers disconnect while awaiting authentication and a disabled recovery while connecting', async () => {
    const { fake } = backEnd([
      account({ id: 'a1', connectionState: 'awaiting_authentication' }),
      account({ id: 'a2', connectionState: 'connecting' }),
      account({ id: 'a3', connectionState: 'mystery' }),
    ]);
    fake.handlers.disconnect_messaging_account = null;
    await openAccounts();
    expect(within(card('a1')).getByText('Awaiting authentication')).toBeInTheDocument();
    expect(within(card('a2')).getByRole('button', { name: 'Reconnect / recover' })).toBeDisabled();
    expect(within(card('a3')).getByText('Needs attention').closest('[data-tone]')).toHaveAttribute('data-tone', 'neutral');
    await userEvent.click(within(card('a1')).getByRole('button', { name: 'Disconnect' }));
    await screen.findByRole('status');
    expect(fake.callsOf('disconnect_messaging_account')).toEqual([{ input: { accountId: 'a1' } }]);
    const switcher = screen.getByRole('combobox', { name: 'Switch messaging account' });
    expect(within(switcher).getAllByRole('option')[0]).toHaveTextContent('Shop line · Not configured');
  });

  it('shows the sending health of an assessed account only, and diagnostics on request', async () => {
    const { fake } = backEnd([account(), account({ id: 'a2', connectionState: 'error', lastErrorCode: 'NETWORK_ERROR' })]);
    fake.handlers.list_account_sending_health = [
      {
        accountId: 'a1',
        level: 'blocked',
        localHeuristicScore: 85,
        reasons: ['queue_paused', 'something_new'],
        metrics: { failureRatePercent: 12, replies: 3, optOuts: 1, unknownConsent: 4, queuePending: 2, queueRunning: 1, queuePaused: 5 },
      },
    ];
    fake.handlers.messaging_account_diagnostics = {
      account: { id: 'a2' },
      adapter: { status: 'ready', detailCode: null },
      recentEvents: [{ state: 'error', errorCode: 'NETWORK_ERROR', occurredAt: Date.UTC(2026, 0, 2) }],
    };
    await openAccounts();
    const health = await within(card('a1')).findByRole('region', { name: 'Account & sending health' });
    expect(health).toHaveTextContent('Sending paused');
    expect(health).toHaveTextContent('Local heuristic: 85/100');
    expect(health).toHaveTextContent('3 Queued');
    expect(within(health).getAllByRole('listitem').map((li) => li.textContent)).toEqual([
      'One or more campaign jobs are paused.',
      'Attention',
    ]);
    expect(within(card('a2')).queryByRole('region')).not.toBeInTheDocument();
    expect(within(card('a2')).getByText('NETWORK_ERROR')).toBeInTheDocument();
    await userEvent.click(within(card('a2')).getByRole('button', { name: 'Diagnostics' }));
    const panel = await screen.findByRole('region', { name: 'Account diagnostics' });
    expect(panel).toHaveTextContent('Adapter status: Ready');
    expect(panel).toHaveTextContent('Diagnostic code: None');
    await waitFor(() => expect(fake.callsOf('messaging_account_diagnostics')).toEqual([{ input: { accountId: 'a2' } }]));
  });

  it('says before the form is used that no secure store can keep the token, and blocks the submit', async () => {
    const { fake } = backEnd();
    fake.handlers.get_security_status = securityStatus({ secureStorageAvailable: false });
    await openAccounts();
    await fillForm(TOKEN);
    expect(screen.getByText('No secure password store on this computer')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Validate with Meta and add' })).toBeDisabled();
    expect(fake.callsOf('create_meta_cloud_account')).toEqual([]);
  });

  it('checks the fields in the app language and focuses the first one in error', async () => {
    const { fake } = backEnd();
    await openAccounts();
    await fillForm('x'.repeat(19), '12a45');
    await userEvent.click(screen.getByRole('button', { name: 'Validate with Meta and add' }));
    const waba = screen.getByLabelText(/WABA ID/);
    await waitFor(() => expect(waba).toHaveFocus());
    expect(waba).toHaveAccessibleDescription('Use 5 to 32 digits, with no spaces or other characters.');
    expect(screen.getByLabelText(/System-user access token/)).toHaveAccessibleDescription(
      'The access token is 20 to 4096 characters long.',
    );
    expect(screen.getByRole('alert')).toHaveTextContent('Some fields need attention.');
    expect(fake.callsOf('create_meta_cloud_account')).toEqual([]);
  });

  it('gives an account that never connected no healthy verdict, but a connected one', async () => {
    const { fake } = backEnd([account(), account({ id: 'a2', lastConnectedAt: Date.UTC(2026, 0, 2) })]);
    const healthy = { level: 'healthy', localHeuristicScore: 100, reasons: [], metrics: { failureRatePercent: 0, replies: 0, optOuts: 0, unknownConsent: 0, queuePending: 0, queueRunning: 0, queuePaused: 0 } };
    fake.handlers.list_account_sending_health = [{ accountId: 'a1', ...healthy }, { accountId: 'a2', ...healthy }];
    await openAccounts();
    const never = await within(card('a1')).findByRole('region', { name: 'Account & sending health' });
    expect(never).toHaveTextContent('No verdict until the account has connected.');
    expect(within(never).queryByText('Healthy')).not.toBeInTheDocument();
    expect(within(card('a2')).getByText('Healthy')).toBeInTheDocument();
  });

  it('shows the health load failure notice', async () => {
    const { fake } = backEnd([account()]);
    fake.handlers.list_account_sending_health = failsWith('DATABASE_ERROR', 'errors.database');
    await openAccounts();
    expect(await screen.findByRole('alert')).toHaveTextContent('Account sending-health indicators could not be loaded.');
  });

  it('switches the active account from the top bar and the frame follows', async () => {
    const { fake, state } = backEnd([account(), account({ id: 'a2', displayName: 'Second line' })]);
    fake.handlers.save_account_context = (args: Record<string, unknown>) => {
      const id = (args.input as { activeAccountId: string }).activeAccountId;
      const chosen = state.accounts.find((a) => a.id === id)!;
      fake.handlers.bootstrap_app = snapshot({
        accounts: state.accounts,
        account: { ...snapshot().account, id, displayName: chosen.displayName, connectionState: 'connected' },
      });
      return null;
    };
    await openAccounts();
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Switch messaging account' }), 'a2');
    await waitFor(() => expect(screen.getByRole('combobox', { name: 'Switch messaging account' })).toHaveValue('a2'));
    expect(screen.getAllByText('Second line').length).toBeGreaterThan(1);
  });
});

runPageSuite('accounts page', {
  install: () => backEnd([account()]),
  installFailing: () => {
    backEnd([account()]).fake.handlers.list_account_sending_health = failsWith('DATABASE_BUSY', 'errors.databaseBusy');
  },
  open: openAccounts,
  heading: 'Accounts',
  loadedText: 'Shop line',
  errorText: 'Account sending-health indicators could not be loaded.',
});
