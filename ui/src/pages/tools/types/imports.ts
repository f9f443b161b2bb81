// The contact import and duplicate records as the import workspace reads them.

export type ExistingPolicy = 'skip' | 'update';
export type UnknownColumnsPolicy = 'auto_create' | 'map' | 'reject';

export interface ImportSession {
  id: string;
  sourceType: string;
  originalFilename: string | null;
  status: string;
  totalRows: number;
  processedRows: number;
  validRows: number;
  invalidRows: number;
  duplicateRows: number;
  existingRows: number;
  importedRows: number;
  skippedRows: number;
  failedRows: number;
  jobId: string | null;
  createdAt: number;
  completedAt: number | null;
}

export interface StagedImport {
  session: ImportSession;
  headers: string[];
  suggestedMapping: Record<string, string>;
  sampleRows: Array<Record<string, string>>;
}

/** The members of a normalised row the workspace shows. */
export interface NormalizedImportRow {
  displayName: string;
  company: string | null;
  normalizedPhone: string;
  email: string | null;
}

export interface ImportRow {
  id: string;
  rowNumber: number;
  normalized: NormalizedImportRow | null;
  status: string;
  errorCode: string | null;
  duplicateOfRowNumber: number | null;
  resolution: string | null;
}

export interface ImportPreview {
  session: ImportSession;
  rows: ImportRow[];
  page: number;
  pageSize: number;
  total: number;
}

export interface DuplicateCandidate {
  id: string;
  displayName: string;
  phone: string | null;
  email: string | null;
  company: string | null;
  tags: string[];
}

export interface DuplicatePair {
  identityType: string;
  identityDisplay: string;
  first: DuplicateCandidate;
  second: DuplicateCandidate;
}

export interface DuplicatePairPage {
  data: DuplicatePair[];
  total: number;
  page: number;
  pageSize: number;
}

export interface CustomFieldDefinition {
  id: string;
  fieldKey: string;
  label: string;
  fieldType: string;
  options: string[];
  sortOrder: number;
  isActive: boolean;
}

/** The preview page the workspace loads: the first 50 rows of a filter. */
export const PREVIEW_PAGE_SIZE = 50;
/** The duplicate pairs the workspace loads: the first page of 25. */
export const DUPLICATE_PAGE_SIZE = 25;
