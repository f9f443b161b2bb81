import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { bootstrapApp } from '@/app/api/bootstrap-app';
import { savePreferences } from '@/app/api/save-preferences';
import { unlockApp } from '@/app/api/unlock-app';
import { commandTable, send, type MethodName } from '@/generated/commandTable';
import { removeMessagingAccount } from '@/pages/accounts/api/remove-messaging-account';
import { deactivateContactCustomField } from '@/pages/contacts/api/deactivate-contact-custom-field';
import { exportContacts } from '@/pages/contacts/api/export-contacts';
import { getContact } from '@/pages/contacts/api/get-contact';
import { listContactCustomFields } from '@/pages/contacts/api/list-contact-custom-fields';
import { listLeadSources } from '@/pages/contacts/api/list-lead-sources';
import { pollContactSync } from '@/pages/contacts/api/poll-contact-sync';
import { restoreContact } from '@/pages/contacts/api/restore-contact';
import { restoreContactCustomField } from '@/pages/contacts/api/restore-contact-custom-field';
import { runContactSync } from '@/pages/contacts/api/run-contact-sync';
import { listNotifications } from '@/pages/notifications/api/list-notifications';
import { checkForUpdates } from '@/pages/settings/api/check-for-updates';
import { listJobs } from '@/pages/tools/api/list-jobs';
import { installFakeBridge } from '@/test/fakeBridge';

interface ManifestEntry {
  name: string;
  arg: { key: string } | null;
}
const manifest = JSON.parse(
  readFileSync(resolve(__dirname, '../../../src/commands/manifest.json'), 'utf8'),
) as { commands: ManifestEntry[] };

const methodOf = (name: string) => name.replace(/_([a-z0-9])/g, (_, c: string) => c.toUpperCase());
const called = manifest.commands.filter((c) => c.name !== 'database_health');

async function sent(call: () => Promise<unknown>) {
  const fake = installFakeBridge();
  await call().catch(() => undefined);
  expect(fake.calls).toHaveLength(1);
  return fake.calls[0];
}

describe('the generated command table and the command manifest', () => {
  it('has one camelCase method per manifest command except the health probe', () => {
    expect(Object.keys(commandTable).sort()).toEqual(called.map((c) => methodOf(c.name)).sort());
    expect(called).toHaveLength(132);
  });

  it.each(called.map((c) => [methodOf(c.name), c] as const))(
    '%s sends its command under the manifest argument key',
    async (method, entry) => {
      const { name, args } = await sent(() => send(method as MethodName, 'x'));
      expect(name).toBe(entry.name);
      expect(Object.keys(args)).toEqual(entry.arg ? [entry.arg.key] : []);
    },
  );
});

// [call description, call, command, argument object]
const cases: Array<[string, () => Promise<unknown>, string, Record<string, unknown>]> = [
  ['restoreContact', () => restoreContact('c1'), 'restore_contact', { input: { contactId: 'c1', confirmed: false } }],
  ['listNotifications()', () => listNotifications(), 'list_notifications', { query: { page: 1, pageSize: 20 } }],
  ['bootstrapApp', () => bootstrapApp(), 'bootstrap_app', {}],
  ['pollContactSync', () => pollContactSync(), 'contact_sync_poll', {}],
  ['runContactSync', () => runContactSync(true), 'contact_sync_run', { automatic: true }],
  ['checkForUpdates', () => checkForUpdates(false), 'check_for_updates', { manual: false }],
  ['getContact', () => getContact('c9'), 'get_contact', { contactId: 'c9' }],
  ['listLeadSources', () => listLeadSources(), 'list_lead_sources', { includeArchived: false }],
  ['listContactCustomFields', () => listContactCustomFields(false), 'list_contact_custom_fields', { includeInactive: false }],
  ['unlockApp', () => unlockApp('123456'), 'unlock_app', { input: { pin: '123456' } }],
  ['listJobs', () => listJobs('running'), 'list_jobs', { query: { status: 'running', page: 1, pageSize: 20 } }],
  ['deactivateContactCustomField', () => deactivateContactCustomField('f1'), 'deactivate_contact_custom_field', { input: { contactId: 'f1', confirmed: true } }],
  ['restoreContactCustomField', () => restoreContactCustomField('f1'), 'restore_contact_custom_field', { input: { contactId: 'f1', confirmed: false } }],
  ['exportContacts', () => exportContacts({ search: 'a' } as never, ['c1'], 'csv'), 'export_contacts', { input: { query: { search: 'a' }, contactIds: ['c1'], format: 'csv' } }],
  ['removeMessagingAccount', () => removeMessagingAccount('a1'), 'remove_messaging_account', { input: { accountId: 'a1', confirmed: true } }],
  ['savePreferences', () => savePreferences({ locale: 'en' } as never), 'save_preferences', { preferences: { locale: 'en' } }],
];

describe('request argument objects', () => {
  it.each(cases)('%s', async (_label, call, command, args) => {
    expect(await sent(call)).toEqual({ name: command, args });
  });
});
