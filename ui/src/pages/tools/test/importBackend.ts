// A fake import back end for the workspace tests: sessions, a staged paste, previews built from a
// row list, custom fields that save, and duplicate pairs that disappear when merged.
import { installFakeBridge, type Handler } from '@/test/fakeBridge';
import { firstPage } from '@/test/fixtures';
import { emptyJobPage } from '../types/job';
import type {
  CustomFieldDefinition,
  DuplicatePair,
  ImportPreview,
  ImportRow,
  ImportSession,
  StagedImport,
} from '../types/imports';

export const session = (over: Partial<ImportSession> = {}): ImportSession => ({
  id: 'session-1',
  sourceType: 'paste',
  originalFilename: null,
  status: 'staged',
  totalRows: 0,
  processedRows: 0,
  validRows: 0,
  invalidRows: 0,
  duplicateRows: 0,
  existingRows: 0,
  importedRows: 0,
  skippedRows: 0,
  failedRows: 0,
  jobId: null,
  createdAt: Date.UTC(2026, 0, 2, 9, 30),
  completedAt: null,
  ...over,
});

export const staged = (headers: string[], suggestedMapping: Record<string, string> = {}): StagedImport => ({
  session: session(),
  headers,
  suggestedMapping,
  sampleRows: [],
});

export const row = (rowNumber: number, status: string, over: Partial<ImportRow> = {}): ImportRow => ({
  id: `row-${rowNumber}`,
  rowNumber,
  normalized: { displayName: `Person ${rowNumber}`, company: null, normalizedPhone: `+6012000${rowNumber}`, email: null },
  status,
  errorCode: null,
  duplicateOfRowNumber: null,
  resolution: status === 'valid' ? 'create' : 'skip',
  ...over,
});

export const preview = (sessionOver: Partial<ImportSession>, rows: ImportRow[]): ImportPreview => ({
  session: session({ status: 'ready', ...sessionOver }),
  rows,
  page: 1,
  pageSize: 50,
  total: rows.length,
});

export const customField = (fieldKey: string, label: string, sortOrder = 0): CustomFieldDefinition => ({
  id: `field-${fieldKey}`,
  fieldKey,
  label,
  fieldType: 'text',
  options: [],
  sortOrder,
  isActive: true,
});

const contact = (id: string, displayName: string) => ({
  id, displayName, phone: '+60123456789', email: null, company: null, tags: ['vip'],
});

export const pair = (firstId: string, secondId: string): DuplicatePair => ({
  identityType: 'phone',
  identityDisplay: '+60123456789',
  first: contact(firstId, `Contact ${firstId}`),
  second: contact(secondId, `Contact ${secondId}`),
});

export interface ImportBackendOptions {
  stagedImport?: StagedImport | null;
  prepared?: ImportPreview;
  fields?: CustomFieldDefinition[];
  pairs?: DuplicatePair[];
  overrides?: Record<string, Handler>;
}

/** Answers every call the tools page makes; `overrides` replaces single commands. */
export function installImportBackend(options: ImportBackendOptions = {}) {
  let pairs = options.pairs ?? [];
  const stagedImport = options.stagedImport ??
    staged(['First Name', 'Phone', 'Email'], { first_name: 'First Name', phone: 'Phone', email: 'Email' });
  const prepared = options.prepared ?? preview({ totalRows: 1, validRows: 1 }, [row(2, 'valid')]);
  return installFakeBridge({
    list_jobs: emptyJobPage(),
    list_contact_import_sessions: [],
    list_contact_custom_fields: options.fields ?? [],
    list_contact_duplicates: () => firstPage(pairs, 25),
    stage_contact_import_paste: stagedImport,
    stage_contact_import_file: stagedImport,
    save_contact_custom_field: ({ input }: Record<string, unknown>) => {
      const { fieldKey, label, sortOrder } = input as { fieldKey: string; label: string; sortOrder: number };
      return customField(fieldKey, label, sortOrder);
    },
    prepare_contact_import: prepared,
    preview_contact_import: prepared,
    start_contact_import: { sessionId: 'session-1', jobId: 'job-1', queuedRows: 1 },
    merge_contacts: ({ input }: Record<string, unknown>) => {
      const { sourceContactId } = input as { sourceContactId: string };
      pairs = pairs.filter((p) => p.first.id !== sourceContactId && p.second.id !== sourceContactId);
      return { targetContactId: 'x', sourceContactId, movedRecords: 0 };
    },
    download_contact_import_template: null,
    ...options.overrides,
  });
}
