import { saveBrowserDownload } from '@/lib/commands/bridge';
import { send } from '@/generated/commandTable';
import type { ContactQuery, ExportFormat, FileSaveResult } from '../types/contact';

/**
 * The back end opens the save dialog; chosen ids narrow the export, else the whole query goes.
 * In a browser (no dialog) the back end keeps the file for the page instead, which downloads it
 * here, so the caller sees the same result either way.
 */
export async function exportContacts(query: ContactQuery, contactIds: string[], format: ExportFormat) {
  const result = await send<FileSaveResult>('exportContacts', { query, contactIds, format });
  if (result.downloadUrl) await saveBrowserDownload(result.downloadUrl, result.fileName);
  return result;
}
