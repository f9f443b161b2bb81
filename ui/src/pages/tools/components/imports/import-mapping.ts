// The mapping rules of the import workspace: the target fields offered, the mapping a staging
// starts with, the columns left unmapped, the custom field key made from a column, and the
// number of rows a start will write.
import type { CustomFieldDefinition, ExistingPolicy, ImportSession, StagedImport } from '../../types/imports';

/** The standard targets, in the order the mapping grid lists them. */
export const STANDARD_TARGETS = [
  'first_name', 'last_name', 'display_name', 'display_name_custom', 'phone', 'email', 'company', 'job_title', 'tags',
  'note', 'address', 'postcode', 'country_name', 'country_code', 'birthday', 'language_name', 'language_code',
  'currency_code', 'tax_number', 'lead_source', 'consent_state', 'contact_type', 'telegram_username',
  'telegram_user_id', 'payment_terms_days', 'is_incomplete', 'lifecycle_state',
] as const;

export const ROW_FILTERS = ['all', 'valid', 'invalid', 'duplicate', 'existing', 'imported', 'failed'] as const;

export const SESSION_STATUSES = [
  'staged', 'preparing', 'ready', 'queued', 'importing', 'paused', 'cancelled', 'completed', 'failed',
] as const;

export const customTarget = (fieldKey: string) => `custom:${fieldKey}`;

/** The staging's suggestions, plus every active custom field whose "custom:" key is itself a header. */
export function initialMapping(staged: StagedImport, fields: CustomFieldDefinition[]): Record<string, string> {
  const mapping = { ...staged.suggestedMapping };
  for (const field of fields) {
    const target = customTarget(field.fieldKey);
    if (staged.headers.includes(target)) mapping[target] = target;
  }
  return mapping;
}

/** The headers no mapping entry names, in header order. */
export function unmappedHeaders(headers: string[], mapping: Record<string, string>): string[] {
  const mapped = new Set(Object.values(mapping).filter((header) => header !== ''));
  return headers.filter((header) => !mapped.has(header));
}

/**
 * The custom field key a column header yields: lower case, runs of anything but a-z and 0-9 as
 * one "_", no "_" at either end, a leading run of non-letters as "field_", at most 40 characters.
 * Empty for a header that holds no letter or digit.
 */
export function fieldKeyFromHeader(header: string): string {
  const key = header
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '_')
    .replace(/^_+|_+$/g, '')
    .replace(/^[^a-z]+/, 'field_');
  return key.slice(0, 40);
}

/** The rows a start writes: the valid ones, and the existing ones too when they are to be updated. */
export function startCount(session: ImportSession, policySent: ExistingPolicy): number {
  return session.validRows + (policySent === 'update' ? session.existingRows : 0);
}

/** The catalogue key of a session status; an unknown status reads as failed. */
export function sessionStatusKey(status: string): string {
  return `imports.session.${(SESSION_STATUSES as readonly string[]).includes(status) ? status : 'failed'}`;
}

/** The row's error as the table shows it. */
export function rowErrorText(code: string): string {
  return code === 'PHONE_REQUIRED' ? 'Phone number is required' : code.replaceAll('_', ' ');
}

export function rowStatusColor(status: string): string {
  if (status === 'valid' || status === 'imported') return 'green';
  if (status === 'invalid' || status === 'failed') return 'red';
  return 'yellow';
}
