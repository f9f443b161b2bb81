import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderApp } from '@/test/render-app';
import type { Preferences } from '@/lib/commands/types';
import { axeViolations } from '@/test/axe';
import { failsWith, installFakeBridge } from '@/test/fakeBridge';
import { defaultPreferences, notificationPage, securityStatus, snapshot } from '@/test/fixtures';
import { runPageSuite } from '@/test/page-suite';

/** A back end whose stored preferences the test can change behind the page's back. */
function backEnd(initial: Partial<Preferences> = {}) {
  const stored = { preferences: defaultPreferences(initial) };
  const fake = installFakeBridge({
    get_security_status: securityStatus(),
    bootstrap_app: () => snapshot({ preferences: stored.preferences }),
    list_notifications: notificationPage([]),
    save_preferences: (args: Record<string, unknown>) => (stored.preferences = args.preferences as Preferences),
    contact_sync_run: { applied: 0, archived: 0, deleted: 0 },
    contact_sync_poll: { applied: 0, archived: 0, deleted: 0 },
  });
  return { fake, stored };
}

async function openSettings() {
  renderApp();
  await userEvent.click(await screen.findByRole('button', { name: 'Settings' }));
  await screen.findByRole('heading', { level: 1, name: 'Settings' });
  return within(screen.getByRole('navigation', { name: 'Settings sections' }));
}

afterEach(() => vi.restoreAllMocks());

describe('settings page', () => {
  it('lists the eight sections and marks the chosen one as the current page', async () => {
    backEnd();
    const list = await openSettings();
    expect(list.getAllByRole('button').map((b) => b.textContent)).toEqual([
      'General',
      'Appearance',
      'Language',
      'Security',
      'AI Provider',
      'Integration',
      'Update',
      'About',
    ]);
    expect(list.getByRole('button', { name: 'General' })).toHaveAttribute('aria-current', 'page');
    expect(await axeViolations(document.body)).toEqual([]);
  });

  it.each([
    ['General', true],
    ['Appearance', true],
    ['Language', true],
    ['Security', false],
    ['AI Provider', false],
    ['Integration', false],
    ['Update', false],
    ['About', false],
  ])('on %s shows the save button: %s', async (name, shown) => {
    backEnd();
    const list = await openSettings();
    await userEvent.click(list.getByRole('button', { name }));
    expect(screen.getByRole('heading', { level: 2, name: name === 'About' ? 'About Lumapost' : name })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Save' }) !== null).toBe(shown);
  });

  it('saves the edits onto the stored preferences, keeping a consent policy changed elsewhere', async () => {
    const { fake, stored } = backEnd();
    await openSettings();
    await userEvent.click(screen.getByRole('switch', { name: /Local notifications/ }));
    await userEvent.selectOptions(screen.getByLabelText('Date format'), 'ymd');
    stored.preferences = { ...stored.preferences, unknownConsentPolicy: 'include' };
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByRole('status')).toHaveTextContent('Settings saved locally');
    expect(fake.callsOf('save_preferences')).toEqual([
      { preferences: defaultPreferences({ notifications: true, dateFormat: 'ymd', unknownConsentPolicy: 'include' }) },
    ]);
  });

  it('keeps unsaved edits across sections and a stored "system" theme with neither choice marked', async () => {
    const { fake } = backEnd({ theme: 'system' });
    const list = await openSettings();
    await userEvent.selectOptions(screen.getByLabelText(/When the main window is closed/), 'quit');
    await userEvent.click(list.getByRole('button', { name: 'Appearance' }));
    expect(screen.getByRole('radio', { name: /Light/ })).not.toBeChecked();
    expect(screen.getByRole('radio', { name: /Dark/ })).not.toBeChecked();
    await userEvent.click(list.getByRole('button', { name: 'Security' }));
    await userEvent.click(list.getByRole('button', { name: 'General' }));
    expect(screen.getByLabelText(/When the main window is closed/)).toHaveValue('quit');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByRole('status');
    expect(fake.callsOf('save_preferences')[0]).toEqual({
      preferences: defaultPreferences({ theme: 'system', closeBehavior: 'quit' }),
    });
  });

  it('keeps Save off until a preference differs from the stored one', async () => {
    backEnd();
    await openSettings();
    const save = screen.getByRole('button', { name: 'Save' });
    expect(save).toBeDisabled();
    await userEvent.click(screen.getByRole('switch', { name: /Local notifications/ }));
    expect(save).toBeEnabled();
    await userEvent.click(screen.getByRole('switch', { name: /Local notifications/ }));
    expect(save).toBeDisabled();
  });

  it('asks before leaving with unsaved edits: Stay keeps them, leaving drops them, saved edits leave at once', async () => {
    backEnd();
    await openSettings();
    const primary = within(screen.getByRole('navigation', { name: 'Primary navigation' }));
    await userEvent.selectOptions(screen.getByLabelText('Date format'), 'ymd');

    await userEvent.click(primary.getByRole('button', { name: 'Contacts' }));
    const question = await screen.findByRole('dialog', { name: 'Leave this page?' });
    expect(question).toHaveTextContent('Your settings changes are not saved.');
    await userEvent.click(within(question).getByRole('button', { name: 'Stay' }));
    expect(screen.getByRole('heading', { level: 1, name: 'Settings' })).toBeInTheDocument();
    expect(screen.getByLabelText('Date format')).toHaveValue('ymd');

    // Saved edits are no longer at risk: the next navigation goes without a question.
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByRole('status');
    await userEvent.click(primary.getByRole('button', { name: 'Dashboard' }));
    expect(await screen.findByRole('main', { name: 'Dashboard' })).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).toBeNull();

    await userEvent.click(primary.getByRole('button', { name: 'Settings' }));
    await userEvent.click(await screen.findByRole('switch', { name: /Local notifications/ }));
    await userEvent.click(primary.getByRole('button', { name: 'Dashboard' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Discard and leave' }));
    expect(await screen.findByRole('main', { name: 'Dashboard' })).toBeInTheDocument();
    await userEvent.click(primary.getByRole('button', { name: 'Settings' }));
    expect(await screen.findByRole('switch', { name: /Local notifications/ })).not.toBeChecked();
  });

  it('returns from a chosen theme to the system theme', async () => {
    const { fake } = backEnd({ theme: 'dark' });
    const list = await openSettings();
    await userEvent.click(list.getByRole('button', { name: 'Appearance' }));
    expect(screen.getByRole('radio', { name: /Dark/ })).toBeChecked();
    await userEvent.click(screen.getByRole('radio', { name: /Match the system/ }));
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByRole('status');
    expect(fake.callsOf('save_preferences')[0]).toEqual({ preferences: defaultPreferences({ theme: 'system' }) });
  });

  it('switches the interface language after saving the language section', async () => {
    backEnd();
    const list = await openSettings();
    await userEvent.click(list.getByRole('button', { name: 'Language' }));
    await userEvent.click(screen.getByRole('radio', { name: /简体中文/ }));
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByRole('heading', { level: 1, name: '设置' })).toBeInTheDocument();
    expect(document.documentElement.lang).toBe('zh-CN');
  });

  it('shows the fixed failure text without the detail and keeps the edits for a retry', async () => {
    const { fake } = backEnd();
    fake.handlers.save_preferences = failsWith('DATABASE_ERROR', 'errors.database', 'disk I/O error');
    await openSettings();
    await userEvent.click(screen.getByRole('switch', { name: /Launch at startup/ }));
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Settings could not be saved. No local preference was changed.',
    );
    expect(screen.queryByText(/disk I\/O/)).not.toBeInTheDocument();
    expect(screen.getByRole('switch', { name: /Launch at startup/ })).toBeChecked();
    await userEvent.click(screen.getByRole('switch', { name: /Launch at startup/ }));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });

  it('disables the switches and selection the platform does not offer', async () => {
    const { fake } = backEnd();
    const base = snapshot();
    fake.handlers.bootstrap_app = snapshot({
      platform: { ...base.platform, localNotifications: false, launchAtStartup: false, windowCloseBehavior: false },
    });
    await openSettings();
    expect(screen.getByRole('switch', { name: /Local notifications/ })).toBeDisabled();
    expect(screen.getByRole('switch', { name: /Launch at startup/ })).toBeDisabled();
    expect(screen.getByText('Not available on this platform')).toBeInTheDocument();
    expect(screen.getByLabelText(/When the main window is closed/)).toBeDisabled();
  });

  it('shows the link error when a help link cannot be opened', async () => {
    backEnd();
    vi.spyOn(window, 'open').mockImplementation(() => {
      throw new Error('blocked');
    });
    const list = await openSettings();
    await userEvent.click(list.getByRole('button', { name: 'About' }));
    await userEvent.click(screen.getByRole('button', { name: /User Guide/ }));
    expect(await screen.findByRole('alert')).toHaveTextContent('The link could not be opened. Try again.');
  });
});

// Settings reads only the snapshot the frame already holds: its failure is a refused save.
runPageSuite('settings page', {
  install: () => backEnd(),
  installFailing: () => {
    backEnd().fake.handlers.save_preferences = failsWith('DATABASE_BUSY', 'errors.databaseBusy');
  },
  open: async () => {
    await openSettings();
  },
  failingStep: async () => {
    await userEvent.click(screen.getByRole('switch', { name: /Local notifications/ }));
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
  },
  heading: 'Settings',
  loadedText: 'General',
  errorText: 'Settings could not be saved. No local preference was changed.',
});
