// The import workspace's calls: staging, preparing, previewing and starting an import, the
// session list, duplicate pairs and merges, and the custom fields the mapping offers.
import { saveBrowserDownload } from '@/lib/commands/bridge';
import { send } from '@/generated/commandTable';
import {
  DUPLICATE_PAGE_SIZE,
  PREVIEW_PAGE_SIZE,
  type CustomFieldDefinition,
  type DuplicatePairPage,
  type ExistingPolicy,
  type ImportPreview,
  type ImportSession,
  type StagedImport,
} from '../types/imports';

export const listImportSessions = () => send<ImportSession[]>('listContactImportSessions');

export const listDuplicates = () =>
  send<DuplicatePairPage>('listContactDuplicates', { page: 1, pageSize: DUPLICATE_PAGE_SIZE });

export const listActiveCustomFields = () => send<CustomFieldDefinition[]>('listContactCustomFields', false);

/** A text custom field named after an import column. */
export const createTextCustomField = (fieldKey: string, label: string, sortOrder: number) =>
  send<CustomFieldDefinition>('saveContactCustomField', { fieldKey, label, fieldType: 'text', options: [], sortOrder });

/** Null when the user cancels the file dialog. */
export const stageImportFile = () => send<StagedImport | null>('stageContactImportFile');

export const stageImportPaste = (content: string, label: string) =>
  send<StagedImport>('stageContactImportPaste', { content, label });

export const prepareImport = (sessionId: string, mapping: Record<string, string>, existingPolicy: ExistingPolicy) =>
  send<ImportPreview>('prepareContactImport', { sessionId, mapping, existingPolicy });

/** Page 1 of the preview; `status` "all" sends no status. */
export const previewImport = (sessionId: string, status: string) =>
  send<ImportPreview>('previewContactImport', {
    sessionId,
    ...(status === 'all' ? {} : { status }),
    page: 1,
    pageSize: PREVIEW_PAGE_SIZE,
  });

export const startImport = (sessionId: string, includeMissingRequired: boolean) =>
  send<{ sessionId: string; jobId: string; queuedRows: number }>('startContactImport', {
    sessionId,
    confirmed: true,
    includeMissingRequired,
  });

export const mergeContacts = (targetContactId: string, sourceContactId: string) =>
  send('mergeContacts', { targetContactId, sourceContactId, useSourceFields: [], confirmed: true });

/**
 * Fire and forget: the back end shows the save dialog; its answer is not shown. In a browser (no
 * dialog) the back end keeps the file for the page instead, which downloads it here.
 */
export async function downloadImportTemplate(format: 'csv' | 'txt') {
  const result = await send<{ fileName: string; downloadUrl?: string } | null>('downloadContactImportTemplate', format);
  if (result?.downloadUrl) await saveBrowserDownload(result.downloadUrl, result.fileName);
}
