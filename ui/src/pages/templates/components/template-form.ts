// The new-template form, the form made from a record, and a record's Meta status.
import type { Tone } from '@/components/StatusPill';
import { cloneMetaTemplateConfig, defaultMetaTemplateConfig } from '@/lib/meta-template/model';
import type { ReplyTemplateRecord, TemplateForm } from '../types/template';

export function newTemplateForm(accountId?: string | null): TemplateForm {
  return {
    ...(accountId ? { accountId } : {}),
    kind: 'template',
    name: '',
    category: 'MARKETING',
    body: '',
    missingValueBehavior: 'block',
    isActive: true,
    reviewStatus: 'draft',
    language: 'en_US',
    metaTemplateConfig: defaultMetaTemplateConfig(),
  };
}

export function formFromRecord(record: ReplyTemplateRecord): TemplateForm {
  return {
    id: record.id,
    ...(record.accountId !== null ? { accountId: record.accountId } : {}),
    kind: 'template',
    name: record.name,
    category: record.category,
    body: record.body,
    missingValueBehavior: record.missingValueBehavior,
    ...(record.attachment ? { attachmentId: record.attachment.id } : {}),
    isActive: record.isActive,
    reviewStatus: record.reviewStatus,
    language: record.language,
    metaTemplateConfig: record.metaTemplateConfig
      ? cloneMetaTemplateConfig(record.metaTemplateConfig)
      : defaultMetaTemplateConfig(),
  };
}

/** Lower case, and every run of other characters one underscore, as the name is typed. */
export const cleanTemplateName = (typed: string) => typed.toLowerCase().replace(/[^a-z0-9_]+/g, '_');

const META_STATUS_TONES = {
  APPROVED: 'success',
  PENDING: 'warning',
  IN_APPEAL: 'warning',
  REJECTED: 'danger',
  DISABLED: 'danger',
  PAUSED: 'neutral',
  DELETED: 'neutral',
  UNKNOWN: 'info',
  LOCAL_DRAFT: 'info',
} as const satisfies Record<string, Tone>;

export type MetaStatus = keyof typeof META_STATUS_TONES;

export function metaStatusOf(record: Pick<ReplyTemplateRecord, 'metaStatus' | 'metaTemplateId'> | undefined): MetaStatus {
  if (!record) return 'LOCAL_DRAFT';
  const upper = record.metaStatus?.toUpperCase();
  if (upper && upper in META_STATUS_TONES && upper !== 'UNKNOWN' && upper !== 'LOCAL_DRAFT') return upper as MetaStatus;
  return record.metaTemplateId ? 'UNKNOWN' : 'LOCAL_DRAFT';
}

export const metaStatusTone = (status: MetaStatus): Tone => META_STATUS_TONES[status];
