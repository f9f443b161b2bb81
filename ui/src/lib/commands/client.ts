// One method per command. The command names and argument keys come from the generated table
// (built from the manifest the back end's registry uses); the methods only shape the values.
import { commandTable, type MethodName } from '@/generated/commandTable';
import { callCommand } from './invoke';
import type {
  AppNotificationPage,
  BootstrapSnapshot,
  ContactSyncResult,
  Payload,
  Preferences,
  SecurityStatus,
} from './types';

function send<T = unknown>(method: MethodName, value?: unknown): Promise<T> {
  const { name, argKey } = commandTable[method];
  return callCommand<T>(name, argKey === null ? {} : { [argKey]: value });
}

type Id = string;
const passphraseInput = (passphrase?: string | null) => ({ encryptionPassphrase: passphrase ? passphrase : null });

export const commandClient = {
  // Application core, window and exit
  bootstrap: () => send<BootstrapSnapshot>('bootstrap'),
  savePreferences: (preferences: Preferences) => send<Preferences>('savePreferences', preferences),
  getBackgroundStatus: () => send('getBackgroundStatus'),
  hideMainWindow: () => send('hideMainWindow'),
  showMainWindow: () => send('showMainWindow'),
  requestAppExit: () => send('requestAppExit'),
  confirmAppExit: () => send('confirmAppExit'),
  runIntegrityCheck: () => send('runIntegrityCheck'),

  // App lock and privacy
  getSecurityStatus: () => send<SecurityStatus>('getSecurityStatus'),
  unlockApp: (pin: string) => send<SecurityStatus>('unlockApp', { pin }),
  lockApp: () => send<SecurityStatus>('lockApp'),
  touchSecuritySession: () => send<SecurityStatus>('touchSecuritySession'),
  configureAppLock: (input: Payload) => send<SecurityStatus>('configureAppLock', input),
  disableAppLock: (pin: string) => send<SecurityStatus>('disableAppLock', { pin }),
  getPrivacyOverview: () => send('getPrivacyOverview'),
  startRetention: (input: Payload) => send('startRetention', input),

  // Jobs, notifications, dashboard and audit
  listJobs: (query: Payload) => send('listJobs', query),
  controlJob: (jobId: Id, action: string) => send('controlJob', { jobId, action }),
  listNotifications: (page = 1, pageSize = 20) =>
    send<AppNotificationPage>('listNotifications', { page, pageSize }),
  markNotificationRead: (notificationId: Id) => send('markNotificationRead', { notificationId }),
  markAllNotificationsRead: () => send('markAllNotificationsRead'),
  clearNotifications: () => send('clearNotifications'),
  getDashboardAnalytics: (query: Payload) => send('getDashboardAnalytics', query),
  listAuditEvents: (query: Payload) => send('listAuditEvents', query),
  exportAuditEvents: (query: Payload, format: string) =>
    send('exportAuditEvents', { query, format, outputPath: '', maxRows: 50000 }),

  // AI drafting
  getAiProviderSettings: () => send('getAiProviderSettings'),
  saveAiProviderSettings: (input: Payload) => send('saveAiProviderSettings', input),
  removeAiProviderCredentials: () => send('removeAiProviderCredentials'),
  generateAiTemplate: (input: Payload) => send('generateAiTemplate', input),

  // Contact sync with sibling apps
  contactSyncStatus: () => send('contactSyncStatus'),
  updateContactSync: (mode: string, appId: string, enabled: boolean) =>
    send('updateContactSync', { mode, appId, enabled }),
  runContactSync: (automatic: boolean) => send<ContactSyncResult>('runContactSync', automatic),
  pollContactSync: () => send<ContactSyncResult>('pollContactSync'),

  // Update check
  checkForUpdates: (manual: boolean) => send('checkForUpdates', manual),
  getUpdateStatus: () => send('getUpdateStatus'),
  ignoreUpdateVersion: (version: string) => send('ignoreUpdateVersion', version),
  clearIgnoredUpdate: () => send('clearIgnoredUpdate'),
  openUpdateDownload: () => send('openUpdateDownload'),

  // Messaging accounts
  listMessagingAccounts: () => send('listMessagingAccounts'),
  createMetaCloudAccount: (input: Payload) => send('createMetaCloudAccount', input),
  createMessagingAccount: (input: Payload) => send('createMessagingAccount', input),
  connectMessagingAccount: (accountId: Id) => send('connectMessagingAccount', { accountId }),
  reconnectMessagingAccount: (accountId: Id) => send('reconnectMessagingAccount', { accountId }),
  disconnectMessagingAccount: (accountId: Id) => send('disconnectMessagingAccount', { accountId }),
  removeMessagingAccount: (accountId: Id, confirmed: boolean) =>
    send('removeMessagingAccount', { accountId, confirmed }),
  messagingAccountDiagnostics: (accountId: Id) => send('messagingAccountDiagnostics', { accountId }),
  listAccountSendingHealth: () => send('listAccountSendingHealth'),
  saveAccountContext: (input: Payload) => send('saveAccountContext', input),

  // Contacts and custom fields
  listContacts: (query: Payload) => send('listContacts', query),
  getContact: (contactId: Id) => send('getContact', contactId),
  createContact: (input: Payload) => send('createContact', input),
  updateContact: (input: Payload) => send('updateContact', input),
  archiveContact: (contactId: Id, confirmed: boolean) => send('archiveContact', { contactId, confirmed }),
  restoreContact: (contactId: Id) => send('restoreContact', { contactId, confirmed: false }),
  trashContact: (contactId: Id, confirmed: boolean) => send('trashContact', { contactId, confirmed }),
  permanentlyDeleteContact: (contactId: Id, confirmed: boolean) =>
    send('permanentlyDeleteContact', { contactId, confirmed }),
  bulkContactAction: (contactIds: Id[], action: string, confirmed: boolean) =>
    send('bulkContactAction', { contactIds, action, confirmed }),
  exportContacts: (query: Payload | null | undefined, contactIds: Id[] | null | undefined, format = 'csv') =>
    send('exportContacts', { query, contactIds, format }),
  listContactCustomFields: (includeInactive = false) => send('listContactCustomFields', includeInactive),
  saveContactCustomField: (input: Payload) => send('saveContactCustomField', input),
  // The field actions share the contact action record, so the field's id travels as contactId.
  deactivateContactCustomField: (id: Id, confirmed: boolean) =>
    send('deactivateContactCustomField', { contactId: id, confirmed }),
  restoreContactCustomField: (id: Id) => send('restoreContactCustomField', { contactId: id, confirmed: false }),
  permanentlyDeleteContactCustomField: (id: Id, confirmed: boolean) =>
    send('permanentlyDeleteContactCustomField', { contactId: id, confirmed }),

  // Tags, lead sources, notes and timeline
  saveTag: (input: Payload) => send('saveTag', input),
  listTags: (query: Payload) => send('listTags', query),
  deleteTag: (id: Id, confirmed: boolean) => send('deleteTag', { id, confirmed }),
  changeTagMembership: (collectionId: Id, contactIds: Id[], action: string, confirmed: boolean) =>
    send('changeTagMembership', { collectionId, contactIds, action, confirmed }),
  listTagContacts: (query: Payload) => send('listTagContacts', query),
  saveLeadSource: (input: Payload) => send('saveLeadSource', input),
  listLeadSources: (includeArchived = false) => send('listLeadSources', includeArchived),
  archiveLeadSource: (id: Id, confirmed: boolean) => send('archiveLeadSource', { id, confirmed }),
  createNote: (input: Payload) => send('createNote', input),
  updateNote: (input: Payload) => send('updateNote', input),
  deleteNote: (id: Id, confirmed: boolean) => send('deleteNote', { id, confirmed }),
  restoreNote: (id: Id) => send('restoreNote', { id, confirmed: false }),
  setNotePinned: (id: Id, isPinned: boolean) => send('setNotePinned', { id, isPinned }),
  listTimeline: (query: Payload) => send('listTimeline', query),

  // Contact import and duplicates
  stageContactImportFile: () => send('stageContactImportFile'),
  stageContactImportPaste: (content: string, label: string) => send('stageContactImportPaste', { content, label }),
  listContactImportSessions: () => send('listContactImportSessions'),
  prepareContactImport: (input: Payload) => send('prepareContactImport', input),
  previewContactImport: (sessionId: Id, status?: string | null, page = 1, pageSize = 50) =>
    send('previewContactImport', { sessionId, status, page, pageSize }),
  setContactImportRowResolution: (sessionId: Id, rowId: Id, resolution: string) =>
    send('setContactImportRowResolution', { sessionId, rowId, resolution }),
  startContactImport: (sessionId: Id, confirmed: boolean, includeMissingRequired = false) =>
    send('startContactImport', { sessionId, confirmed, includeMissingRequired }),
  downloadContactImportTemplate: (format: string) => send('downloadContactImportTemplate', format),
  listContactDuplicates: (page = 1, pageSize = 25) => send('listContactDuplicates', { page, pageSize }),
  mergeContacts: (input: Payload) => send('mergeContacts', input),

  // Consent and suppression
  recordConsent: (input: Payload) => send('recordConsent', input),
  suppressDestination: (input: Payload) => send('suppressDestination', input),
  reverseSuppression: (suppressionId: Id, note: string, confirmed: boolean) =>
    send('reverseSuppression', { suppressionId, note, confirmed }),
  saveConsentSettings: (input: Payload) => send('saveConsentSettings', input),
  getConsentDashboard: (page = 1, pageSize = 50, includeRemoved = false) =>
    send('getConsentDashboard', { page, pageSize, includeRemoved }),

  // Templates and attachments
  saveReplyTemplate: (input: Payload) => send('saveReplyTemplate', input),
  listReplyTemplates: (query: Payload) => send('listReplyTemplates', query),
  archiveReplyTemplate: (id: Id, kind: string, confirmed: boolean) =>
    send('archiveReplyTemplate', { id, kind, confirmed }),
  deleteReplyTemplate: (id: Id, kind: string, confirmed: boolean) =>
    send('deleteReplyTemplate', { id, kind, confirmed }),
  previewReplyTemplate: (input: Payload) => send('previewReplyTemplate', input),
  listReusableAttachments: () => send('listReusableAttachments'),
  importReusableAttachment: () => send('importReusableAttachment'),
  syncMetaTemplates: (accountId: Id) => send('syncMetaTemplates', { accountId }),
  submitMetaTemplate: (input: Payload) => send('submitMetaTemplate', input),
  updateTemplateMapping: (input: Payload) => send('updateTemplateMapping', input),

  // Campaigns and reports
  saveCampaignDraft: (input: Payload) => send('saveCampaignDraft', input),
  getCampaignDraft: (campaignId: Id) => send('getCampaignDraft', { campaignId }),
  previewCampaign: (input: Payload) => send('previewCampaign', input),
  listCampaigns: (page = 1, pageSize = 25, accountId?: Id | null) =>
    send('listCampaigns', { page, pageSize, accountId }),
  finalizeCampaign: (input: Payload) => send('finalizeCampaign', input),
  controlCampaign: (input: Payload) => send('controlCampaign', input),
  refreshPausedCampaignAudience: (campaignId: Id) => send('refreshPausedCampaignAudience', { campaignId }),
  removePausedCampaignRecipient: (campaignId: Id, recipientId: Id) =>
    send('removePausedCampaignRecipient', { campaignId, recipientId }),
  deleteCampaign: (campaignId: Id, confirmed: boolean) => send('deleteCampaign', { campaignId, confirmed }),
  cloneCampaign: (campaignId: Id, name: string) => send('cloneCampaign', { campaignId, name }),
  listCampaignReports: (page = 1, pageSize = 25, accountId?: Id | null) =>
    send('listCampaignReports', { page, pageSize, accountId }),
  getCampaignReport: (campaignId: Id, page = 1, pageSize = 100) =>
    send('getCampaignReport', { campaignId, page, pageSize }),
  getCampaignVariantReport: (campaignId: Id, page = 1, pageSize = 100) =>
    send('getCampaignVariantReport', { campaignId, page, pageSize }),

  // Occasions
  listOccasions: (query: Payload) => send('listOccasions', query),
  getOccasion: (id: Id) => send('getOccasion', { id }),
  saveOccasion: (input: Payload) => send('saveOccasion', input),
  controlOccasion: (id: Id, action: string, confirmed = false) => send('controlOccasion', { id, action, confirmed }),
  previewOccasion: (draft: Payload, days = 90) => send('previewOccasion', { draft, days }),
  testOccasion: (draft: Payload, contactId: Id, confirmed: boolean) =>
    send('testOccasion', { draft, contactId, confirmed }),
  listUpcomingOccasions: (days: number, page = 1, pageSize = 50, accountId?: Id | null) =>
    send('listUpcomingOccasions', { days, page, pageSize, accountId }),
  listOccasionRuns: (page = 1, pageSize = 50, accountId?: Id | null, ruleId?: Id | null) =>
    send('listOccasionRuns', { page, pageSize, accountId, ruleId }),
  skipOccasion: (ruleId: Id, contactId: Id, occurrenceKey: string) =>
    send('skipOccasion', { ruleId, contactId, occurrenceKey }),

  // Export, backup and restore
  startDataExport: (format: string, fields: string[], includeArchived: boolean) =>
    send('startDataExport', { format, fields, includeArchived, outputPath: '' }),
  listDataExports: () => send('listDataExports'),
  startDataBackup: (passphrase?: string | null) => send('startDataBackup', passphraseInput(passphrase)),
  listDataBackups: () => send('listDataBackups'),
  listBackupSchedules: () => send('listBackupSchedules'),
  saveBackupSchedule: (input: Payload) => send('saveBackupSchedule', input),
  preflightDataRestore: (passphrase?: string | null) => send('preflightDataRestore', passphraseInput(passphrase)),
  startDataRestore: (restoreId: Id, confirmed: boolean) => send('startDataRestore', { restoreId, confirmed }),
} satisfies Record<MethodName, (...args: never[]) => Promise<unknown>>;

export type CommandClient = typeof commandClient;
