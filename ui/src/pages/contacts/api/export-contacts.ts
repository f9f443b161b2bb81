import { send } from '@/generated/commandTable';
import type { ContactQuery, ExportFormat, FileSaveResult } from '../types/contact';

/** The back end opens the save dialog; chosen ids narrow the export, else the whole query goes. */
export const exportContacts = (query: ContactQuery, contactIds: string[], format: ExportFormat) =>
  send<FileSaveResult>('exportContacts', { query, contactIds, format });
