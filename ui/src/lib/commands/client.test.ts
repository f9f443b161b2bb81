import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { commandClient } from './client';
import { installFakeBridge } from '@/test/fakeBridge';

interface ManifestEntry {
  name: string;
  arg: { key: string } | null;
}
const manifest = JSON.parse(
  readFileSync(resolve(__dirname, '../../../../src/commands/manifest.json'), 'utf8'),
) as { commands: ManifestEntry[] };

const renamed: Record<string, string> = {
  bootstrap_app: 'bootstrap',
  contact_sync_status: 'contactSyncStatus',
  contact_sync_update: 'updateContactSync',
  contact_sync_run: 'runContactSync',
  contact_sync_poll: 'pollContactSync',
};
const methodOf = (name: string) => renamed[name] ?? name.replace(/_([a-z0-9])/g, (_, c: string) => c.toUpperCase());

type Method = keyof typeof commandClient;
async function sent(call: () => Promise<unknown>) {
  const fake = installFakeBridge();
  await call().catch(() => undefined);
  expect(fake.calls).toHaveLength(1);
  return fake.calls[0];
}

describe('commandClient and the command manifest', () => {
  it('has one method per manifest command except the health probe', () => {
    const expected = manifest.commands
      .filter((c) => c.name !== 'database_health')
      .map((c) => methodOf(c.name))
      .sort();
    expect(Object.keys(commandClient).sort()).toEqual(expected);
    expect(expected).toHaveLength(132);
  });

  it.each(manifest.commands.filter((c) => c.name !== 'database_health').map((c) => [methodOf(c.name), c] as const))(
    '%s sends its command under the manifest argument key',
    async (method, entry) => {
      const call = commandClient[method as Method] as (...args: unknown[]) => Promise<unknown>;
      const { name, args } = await sent(() => call('x', 'y', true, 'z'));
      expect(name).toBe(entry.name);
      expect(Object.keys(args)).toEqual(entry.arg ? [entry.arg.key] : []);
    },
  );
});

// [call description, call, command, argument object]
const cases: Array<[string, () => Promise<unknown>, string, Record<string, unknown>]> = [
  ['restoreContact', () => commandClient.restoreContact('c1'), 'restore_contact', { input: { contactId: 'c1', confirmed: false } }],
  ['listNotifications()', () => commandClient.listNotifications(), 'list_notifications', { query: { page: 1, pageSize: 20 } }],
  ['bootstrap', () => commandClient.bootstrap(), 'bootstrap_app', {}],
  ['pollContactSync', () => commandClient.pollContactSync(), 'contact_sync_poll', {}],
  ['runContactSync', () => commandClient.runContactSync(true), 'contact_sync_run', { automatic: true }],
  ['updateContactSync', () => commandClient.updateContactSync('two_way', 'app1', true), 'contact_sync_update', { input: { mode: 'two_way', appId: 'app1', enabled: true } }],
  ['checkForUpdates', () => commandClient.checkForUpdates(false), 'check_for_updates', { manual: false }],
  ['getContact', () => commandClient.getContact('c9'), 'get_contact', { contactId: 'c9' }],
  ['listLeadSources()', () => commandClient.listLeadSources(), 'list_lead_sources', { includeArchived: false }],
  ['listContactCustomFields()', () => commandClient.listContactCustomFields(), 'list_contact_custom_fields', { includeInactive: false }],
  ['unlockApp', () => commandClient.unlockApp('123456'), 'unlock_app', { input: { pin: '123456' } }],
  ['listJobs query passes through', () => commandClient.listJobs({ status: 'running' }), 'list_jobs', { query: { status: 'running' } }],
  ['createContact input passes through', () => commandClient.createContact({ name: 'A' }), 'create_contact', { input: { name: 'A' } }],
  ['exportAuditEvents', () => commandClient.exportAuditEvents({ action: 'x' }, 'csv'), 'export_audit_events', { input: { query: { action: 'x' }, format: 'csv', outputPath: '', maxRows: 50000 } }],
  ['startDataExport', () => commandClient.startDataExport('xlsx', ['name'], true), 'start_data_export', { input: { format: 'xlsx', fields: ['name'], includeArchived: true, outputPath: '' } }],
  ['startDataBackup empty passphrase', () => commandClient.startDataBackup(''), 'start_data_backup', { input: { encryptionPassphrase: null } }],
  ['startDataBackup no passphrase', () => commandClient.startDataBackup(), 'start_data_backup', { input: { encryptionPassphrase: null } }],
  ['preflightDataRestore passphrase', () => commandClient.preflightDataRestore('secret'), 'preflight_data_restore', { input: { encryptionPassphrase: 'secret' } }],
  ['previewContactImport defaults', () => commandClient.previewContactImport('s1', 'ready'), 'preview_contact_import', { query: { sessionId: 's1', status: 'ready', page: 1, pageSize: 50 } }],
  ['startContactImport default', () => commandClient.startContactImport('s1', true), 'start_contact_import', { input: { sessionId: 's1', confirmed: true, includeMissingRequired: false } }],
  ['listContactDuplicates()', () => commandClient.listContactDuplicates(), 'list_contact_duplicates', { query: { page: 1, pageSize: 25 } }],
  ['deactivateContactCustomField', () => commandClient.deactivateContactCustomField('f1', true), 'deactivate_contact_custom_field', { input: { contactId: 'f1', confirmed: true } }],
  ['restoreContactCustomField', () => commandClient.restoreContactCustomField('f1'), 'restore_contact_custom_field', { input: { contactId: 'f1', confirmed: false } }],
  ['restoreNote', () => commandClient.restoreNote('n1'), 'restore_note', { input: { id: 'n1', confirmed: false } }],
  ['exportContacts default format', () => commandClient.exportContacts({ search: 'a' }, ['c1']), 'export_contacts', { input: { query: { search: 'a' }, contactIds: ['c1'], format: 'csv' } }],
  ['changeTagMembership', () => commandClient.changeTagMembership('t1', ['c1'], 'add', false), 'change_tag_membership', { input: { collectionId: 't1', contactIds: ['c1'], action: 'add', confirmed: false } }],
  ['archiveReplyTemplate', () => commandClient.archiveReplyTemplate('r1', 'meta', true), 'archive_reply_template', { input: { id: 'r1', kind: 'meta', confirmed: true } }],
  ['listCampaigns without account', () => commandClient.listCampaigns(), 'list_campaigns', { query: { page: 1, pageSize: 25 } }],
  ['listCampaignReports with account', () => commandClient.listCampaignReports(2, 10, 'a1'), 'list_campaign_reports', { query: { page: 2, pageSize: 10, accountId: 'a1' } }],
  ['getCampaignReport defaults', () => commandClient.getCampaignReport('k1'), 'get_campaign_report', { query: { campaignId: 'k1', page: 1, pageSize: 100 } }],
  ['cloneCampaign', () => commandClient.cloneCampaign('k1', 'Copy'), 'clone_campaign', { input: { campaignId: 'k1', name: 'Copy' } }],
  ['previewOccasion default days', () => commandClient.previewOccasion({ name: 'B' }), 'preview_occasion', { input: { draft: { name: 'B' }, days: 90 } }],
  ['controlOccasion default', () => commandClient.controlOccasion('o1', 'pause'), 'control_occasion', { input: { id: 'o1', action: 'pause', confirmed: false } }],
  ['listUpcomingOccasions', () => commandClient.listUpcomingOccasions(30), 'list_upcoming_occasions', { query: { days: 30, page: 1, pageSize: 50 } }],
  ['listOccasionRuns', () => commandClient.listOccasionRuns(1, 50, 'a1', 'r1'), 'list_occasion_runs', { query: { page: 1, pageSize: 50, accountId: 'a1', ruleId: 'r1' } }],
  ['getConsentDashboard()', () => commandClient.getConsentDashboard(), 'get_consent_dashboard', { query: { page: 1, pageSize: 50, includeRemoved: false } }],
  ['reverseSuppression', () => commandClient.reverseSuppression('s1', 'ok', true), 'reverse_suppression', { input: { suppressionId: 's1', note: 'ok', confirmed: true } }],
  ['removeMessagingAccount', () => commandClient.removeMessagingAccount('a1', true), 'remove_messaging_account', { input: { accountId: 'a1', confirmed: true } }],
  ['syncMetaTemplates', () => commandClient.syncMetaTemplates('a1'), 'sync_meta_templates', { input: { accountId: 'a1' } }],
  ['setNotePinned', () => commandClient.setNotePinned('n1', true), 'set_note_pinned', { input: { id: 'n1', isPinned: true } }],
  ['savePreferences', () => commandClient.savePreferences({ locale: 'en' } as never), 'save_preferences', { preferences: { locale: 'en' } }],
];

describe('commandClient argument objects', () => {
  it.each(cases)('%s', async (_label, call, command, args) => {
    expect(await sent(call)).toEqual({ name: command, args });
  });
});
