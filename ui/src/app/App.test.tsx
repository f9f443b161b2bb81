import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it } from 'vitest';
import { App } from './App';
import { commandError, installFakeBridge } from '@/test/fakeBridge';
import { defaultPreferences, notification, notificationPage, securityStatus, setViewport, snapshot } from '@/test/fixtures';

const unlockedHandlers = () => ({
  get_security_status: securityStatus(),
  bootstrap_app: snapshot(),
  list_notifications: notificationPage([]),
  save_preferences: (args: Record<string, unknown>) => args.preferences,
  contact_sync_run: { applied: 0, archived: 0, deleted: 0 },
  contact_sync_poll: { applied: 0, archived: 0, deleted: 0 },
});

beforeEach(() => setViewport(1280));

describe('start-up gate', () => {
  it('shows the loading line, then the dashboard frame with the four navigation groups', async () => {
    installFakeBridge(unlockedHandlers());
    render(<App />);
    expect(screen.getByRole('status')).toHaveTextContent('Loading local workspace…');
    const nav = await screen.findByRole('navigation', { name: 'Primary navigation' });
    const items = within(nav).getAllByRole('button').map((b) => b.textContent);
    expect(items).toEqual([
      'Dashboard',
      'Accounts',
      'Contacts',
      'Tags',
      'Campaigns',
      'Occasions',
      'Reports',
      'Consent & Suppression',
      'Templates',
      'Tools',
      'Settings',
    ]);
    expect(within(nav).getByText('CRM')).toBeInTheDocument();
    expect(within(nav).getByText('Marketing')).toBeInTheDocument();
    expect(within(nav).getByRole('button', { name: 'Dashboard' })).toHaveAttribute('aria-current', 'page');
    expect(screen.getByRole('heading', { level: 1, name: 'Dashboard' })).toBeInTheDocument();
    expect(screen.getByRole('main', { name: 'Dashboard' })).toBeInTheDocument();
  });

  it('shows a page not built yet as its title and moves focus to the content', async () => {
    installFakeBridge(unlockedHandlers());
    render(<App />);
    await userEvent.click(await screen.findByRole('button', { name: 'Contacts' }));
    expect(await screen.findByRole('heading', { level: 1, name: 'Contacts' })).toBeInTheDocument();
    expect(screen.getByRole('main', { name: 'Contacts' })).toHaveFocus();
  });

  it('shows the English error screen, then the lock screen after retry when the lock is on', async () => {
    const fake = installFakeBridge({
      ...unlockedHandlers(),
      bootstrap_app: () => {
        throw commandError('AUTHENTICATION_REQUIRED', 'errors.authenticationRequired', 'app is locked', true);
      },
    });
    render(<App />);
    expect(await screen.findByRole('heading', { name: 'Lumapost needs attention' })).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent('The messaging account must be authenticated again.');
    expect(screen.queryByText('app is locked')).not.toBeInTheDocument();
    fake.handlers.get_security_status = securityStatus({ appLockEnabled: true, isLocked: true });
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('heading', { name: 'Lumapost is locked' })).toBeInTheDocument();
  });

  it('uses a lock status asked for before the first render and asks again only on Retry', async () => {
    const fake = installFakeBridge(unlockedHandlers());
    const { unmount } = render(<App firstStatus={Promise.resolve(securityStatus())} />);
    expect(await screen.findByRole('navigation', { name: 'Primary navigation' })).toBeInTheDocument();
    expect(fake.callsOf('get_security_status')).toHaveLength(0);
    unmount();

    render(<App firstStatus={Promise.reject(commandError('DATABASE_ERROR', 'errors.database', 'disk'))} />);
    await userEvent.click(await screen.findByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('navigation', { name: 'Primary navigation' })).toBeInTheDocument();
    expect(fake.callsOf('get_security_status')).toHaveLength(1);
  });

  it('uses a snapshot asked for with the early status; a failed one is asked for again only on Retry', async () => {
    const fake = installFakeBridge(unlockedHandlers());
    const { unmount } = render(<App firstStatus={Promise.resolve(securityStatus())} firstSnapshot={Promise.resolve(snapshot())} />);
    expect(await screen.findByRole('navigation', { name: 'Primary navigation' })).toBeInTheDocument();
    expect(fake.callsOf('bootstrap_app')).toHaveLength(0);
    unmount();

    const failed = Promise.reject(commandError('DATABASE_ERROR', 'errors.database', 'disk'));
    failed.catch(() => undefined);
    render(<App firstStatus={Promise.resolve(securityStatus())} firstSnapshot={failed} />);
    await userEvent.click(await screen.findByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('navigation', { name: 'Primary navigation' })).toBeInTheDocument();
    expect(fake.callsOf('get_security_status')).toHaveLength(1);
    expect(fake.callsOf('bootstrap_app')).toHaveLength(1);
  });

  it('asks for the snapshot after the unlock when the early status was locked', async () => {
    const fake = installFakeBridge({
      ...unlockedHandlers(),
      unlock_app: securityStatus({ appLockEnabled: true, isLocked: false }),
    });
    const locked = securityStatus({ appLockEnabled: true, isLocked: true });
    render(<App firstStatus={Promise.resolve(locked)} firstSnapshot={Promise.resolve(null)} />);
    await userEvent.type(await screen.findByLabelText('PIN'), '123456{Enter}');
    expect(await screen.findByRole('navigation', { name: 'Primary navigation' })).toBeInTheDocument();
    expect(fake.callsOf('bootstrap_app')).toHaveLength(1);
  });

  it('shows errors.internal for a key the English catalogue lacks', async () => {
    installFakeBridge({ get_security_status: () => { throw commandError('X', 'campaigns.nothing'); } });
    render(<App />);
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'An internal error occurred. Your local data remains unchanged.',
    );
  });
});

describe('lock screen', () => {
  const locked = (over = {}) =>
    installFakeBridge({
      ...unlockedHandlers(),
      get_security_status: securityStatus({ appLockEnabled: true, isLocked: true, locale: 'ms-MY', ...over }),
      unlock_app: (args: Record<string, unknown>) => {
        if ((args.input as { pin: string }).pin !== '123456') throw commandError('VALIDATION_ERROR', 'errors.validation', 'invalid pin');
        return securityStatus({ appLockEnabled: true, isLocked: false });
      },
    });

  it('appears in the stored locale and does not load the snapshot before unlocking', async () => {
    const fake = locked();
    render(<App />);
    expect(await screen.findByRole('heading', { name: 'Lumapost dikunci' })).toBeInTheDocument();
    expect(document.documentElement.lang).toBe('ms-MY');
    expect(fake.callsOf('bootstrap_app')).toHaveLength(0);
  });

  it('keeps only digits, at most twelve, and enables unlock from six', async () => {
    locked({ locale: 'en' });
    render(<App />);
    const field = await screen.findByLabelText('PIN');
    expect(field).toHaveFocus();
    expect(field).toHaveAttribute('inputmode', 'numeric');
    expect(field).toHaveAttribute('pattern', '[0-9]{6,12}');
    const unlock = screen.getByRole('button', { name: 'Unlock workspace' });
    await userEvent.type(field, '1a2b3c4d5');
    expect(field).toHaveValue('12345');
    expect(unlock).toBeDisabled();
    await userEvent.type(field, '67890123');
    expect(field).toHaveValue('123456789012');
    expect(unlock).toBeEnabled();
  });

  it('unlocks, then loads the snapshot and shows the frame', async () => {
    const fake = locked({ locale: 'en' });
    render(<App />);
    await userEvent.type(await screen.findByLabelText('PIN'), '123456{Enter}');
    expect(await screen.findByRole('navigation', { name: 'Primary navigation' })).toBeInTheDocument();
    expect(fake.callsOf('unlock_app')).toEqual([{ input: { pin: '123456' } }]);
    expect(fake.callsOf('bootstrap_app')).toHaveLength(1);
  });

  it.each([
    [0, 'That PIN was not accepted.'],
    [30, 'Too many attempts. Wait briefly before trying again.'],
  ])('with retryAfterSeconds %i a refused PIN shows %s and empties the field', async (retryAfterSeconds, text) => {
    const fake = locked({ locale: 'en', retryAfterSeconds });
    render(<App />);
    const field = await screen.findByLabelText('PIN');
    await userEvent.type(field, '654321{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(field).toHaveValue('');
    expect(fake.callsOf('get_security_status')).toHaveLength(1);
  });
});

describe('top bar', () => {
  it('switches the language by saving the preferences', async () => {
    const fake = installFakeBridge(unlockedHandlers());
    render(<App />);
    await userEvent.selectOptions(await screen.findByRole('combobox', { name: 'Language' }), 'zh-CN');
    expect(await screen.findByRole('navigation', { name: '主导航' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '联系人' })).toBeInTheDocument();
    expect(document.documentElement.lang).toBe('zh-CN');
    expect(fake.callsOf('save_preferences')).toEqual([{ preferences: defaultPreferences({ locale: 'zh-CN' }) }]);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: '语言' }), 'ms-MY');
    expect(await screen.findByRole('button', { name: 'Kenalan' })).toBeInTheDocument();
  });

  it('saves "light" when the system preference is in effect and the system is dark', async () => {
    setViewport(1280, true);
    const fake = installFakeBridge(unlockedHandlers());
    render(<App />);
    await userEvent.click(await screen.findByRole('button', { name: 'Theme: Dark' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Theme: Light' })).toBeInTheDocument());
    expect(fake.callsOf('save_preferences')[0]).toEqual({ preferences: defaultPreferences({ theme: 'light' }) });
    expect(document.documentElement.dataset.theme).toBe('light');
  });

  it('lists the accounts with their state and saves the chosen one as the active context', async () => {
    const accounts = [
      { id: 'a1', displayName: 'Shop', identityDisplay: '+60 1', connectionState: 'connected' },
      { id: 'a2', displayName: 'Clinic', identityDisplay: null, connectionState: 'weird' },
    ];
    const fake = installFakeBridge({
      ...unlockedHandlers(),
      bootstrap_app: snapshot({
        accounts,
        account: { id: 'a1', displayName: 'Shop', identityDisplay: '+60 1', connectionState: 'connected', transportType: 'meta_cloud', supportsText: true },
      }),
      save_account_context: null,
    });
    render(<App />);
    const select = await screen.findByRole('combobox', { name: 'Switch messaging account' });
    expect(within(select).getAllByRole('option').map((o) => o.textContent)).toEqual([
      'Shop · Connected',
      'Clinic · Not configured',
    ]);
    await userEvent.selectOptions(select, 'a2');
    await waitFor(() => expect(fake.callsOf('bootstrap_app')).toHaveLength(2));
    expect(fake.callsOf('save_account_context')).toEqual([{ input: { activeAccountId: 'a2', accountScope: 'active' } }]);
  });
});

describe('notification bell', () => {
  it('reads 99+ with 150 unread and names the count', async () => {
    installFakeBridge({ ...unlockedHandlers(), list_notifications: notificationPage([notification()], 150) });
    render(<App />);
    const bell = await screen.findByRole('button', { name: 'Notifications, 150 unread' });
    expect(screen.getByText('99+')).toBeInTheDocument();
    expect(bell).toBeInTheDocument();
  });

  it('opens an already read item without a command and shows the campaigns page', async () => {
    const fake = installFakeBridge({
      ...unlockedHandlers(),
      list_notifications: notificationPage([notification({ readAt: 1 })]),
    });
    render(<App />);
    await userEvent.click(await screen.findByRole('button', { name: 'Notifications' }));
    const item = await screen.findByRole('button', {
      name: 'Campaign completed: Spring sale finished: 8 completed, 2 failed.. Open campaign',
    });
    await userEvent.click(item);
    expect(await screen.findByRole('heading', { level: 1, name: 'Campaigns' })).toBeInTheDocument();
    expect(fake.callsOf('mark_notification_read')).toHaveLength(0);
    expect(screen.queryByRole('region', { name: 'Notifications' })).not.toBeInTheDocument();
  });

  it('marks an unread item read, then moves to campaigns', async () => {
    const fake = installFakeBridge({
      ...unlockedHandlers(),
      list_notifications: notificationPage([notification()]),
      mark_notification_read: null,
    });
    render(<App />);
    await userEvent.click(await screen.findByRole('button', { name: 'Notifications, 1 unread' }));
    await userEvent.click(await screen.findByRole('button', { name: /^Campaign completed/ }));
    expect(fake.callsOf('mark_notification_read')).toEqual([{ input: { notificationId: 'n1' } }]);
    expect(await screen.findByRole('heading', { level: 1, name: 'Campaigns' })).toBeInTheDocument();
  });

  it('shows the load error line when listing fails', async () => {
    installFakeBridge({ ...unlockedHandlers(), list_notifications: () => { throw commandError('DATABASE_ERROR', 'errors.database'); } });
    render(<App />);
    await userEvent.click(await screen.findByRole('button', { name: 'Notifications' }));
    expect(await screen.findByText('Notifications could not be loaded. They remain safely stored locally.')).toBeInTheDocument();
  });
});

describe('narrow windows', () => {
  it.each([
    [760, true],
    [761, false],
  ])('at %i px the compact navigation shows: %s', async (width, compact) => {
    setViewport(width);
    installFakeBridge(unlockedHandlers());
    render(<App />);
    await screen.findByRole('main');
    expect(!!screen.queryByRole('navigation', { name: 'Compact navigation' })).toBe(compact);
    expect(screen.queryAllByRole('button', { name: 'More' })).toHaveLength(compact ? 2 : 0);
  });

  it('opens the drawer from the menu button and returns focus on Escape', async () => {
    setViewport(500);
    installFakeBridge(unlockedHandlers());
    render(<App />);
    const menu = (await screen.findAllByRole('button', { name: 'More' }))[0];
    await userEvent.click(menu);
    expect(screen.getByRole('button', { name: 'Close' })).toHaveFocus();
    expect(screen.getByRole('button', { name: 'Close menu' })).toBeInTheDocument();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('button', { name: 'Close menu' })).not.toBeInTheDocument();
    expect(menu).toHaveFocus();
  });
});

describe('contact sync', () => {
  it('announces a run that deleted contacts', async () => {
    installFakeBridge({ ...unlockedHandlers(), contact_sync_run: { applied: 0, archived: 0, deleted: 2 } });
    let seen = 0;
    const onApplied = () => (seen += 1);
    window.addEventListener('lumapost:contact-sync-applied', onApplied);
    render(<App />);
    await screen.findByRole('main');
    await act(async () => {});
    window.removeEventListener('lumapost:contact-sync-applied', onApplied);
    expect(seen).toBe(1);
  });
});
