// The template records as the back end writes them, and the form the editor works on.
import type { MetaTemplateConfig } from '@/lib/meta-template/model';

export interface ReusableAttachment {
  id: string;
  fileName: string;
  mimeType: string;
  byteSize: number;
  kind: string;
  createdAt: number;
}

export interface ReplyTemplateRecord {
  id: string;
  kind: string;
  name: string;
  shortcut: string | null;
  category: string;
  body: string;
  variables: string[];
  missingValueBehavior: string;
  attachment: ReusableAttachment | null;
  isActive: boolean;
  reviewStatus: string;
  language: string;
  metaTemplateConfig: MetaTemplateConfig | null;
  accountId: string | null;
  metaTemplateId: string | null;
  metaStatus: string | null;
  metaSyncedAt: number | null;
  metaSource: string;
  createdAt: number;
  updatedAt: number;
  archivedAt: number | null;
}

export interface ReplyTemplatePage {
  data: ReplyTemplateRecord[];
  total: number;
  page: number;
  pageSize: number;
  categories: string[];
}

export interface ReplyTemplateQuery {
  kind: 'template';
  accountId?: string;
  search?: string;
  category?: string;
  includeArchived: boolean;
  page: number;
  pageSize: number;
}

/** The template being edited, in the shape the save takes. */
export interface TemplateForm {
  id?: string;
  accountId?: string;
  kind: 'template';
  name: string;
  category: string;
  body: string;
  missingValueBehavior: string;
  attachmentId?: string;
  isActive: boolean;
  reviewStatus: string;
  language: string;
  metaTemplateConfig: MetaTemplateConfig;
}

export interface MetaTemplateSyncResult {
  imported: number;
  updated: number;
  unavailable: number;
  total: number;
  syncedAt: number;
}

export interface CustomFieldDefinition {
  id: string;
  fieldKey: string;
  label: string;
}
