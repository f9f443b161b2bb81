// The editor's draft and the pure rules around it: the new-occasion input, the step checks, the
// account and type changes, the template and contact filters and the shared display helpers.
import type { BootstrapSnapshot } from '@/lib/commands/types';
import type { Tone } from '@/components/StatusPill';
import type {
  DateFieldDefinition,
  OccasionContact,
  OccasionTemplate,
  OccasionType,
  SaveOccasionInput,
} from '../types/occasion';

/** The zones offered, in this order. */
export const TIME_ZONES = [
  'Asia/Kuala_Lumpur',
  'Asia/Singapore',
  'Asia/Bangkok',
  'Asia/Jakarta',
  'UTC',
  'Europe/London',
  'America/New_York',
] as const;

export const STEPS = ['details', 'recipients', 'message', 'schedule', 'preview'] as const;
export const PREVIEW_STEP = STEPS.length - 1;

export const OCCASION_TYPES: readonly OccasionType[] = ['birthday', 'anniversary', 'custom_date'];

/** The account the page acts for: the one active in the top bar, or none. */
export const activeAccountOf = (snapshot: BootstrapSnapshot): string | null =>
  snapshot.accountContext.activeAccountId ?? snapshot.account.id ?? null;

/** A rule needs an account: with none in the snapshot nothing can be created. */
export const canCreate = (snapshot: BootstrapSnapshot): boolean =>
  activeAccountOf(snapshot) !== null || snapshot.accounts.length > 0;

export function newOccasionInput(snapshot: BootstrapSnapshot): SaveOccasionInput {
  return {
    accountId: activeAccountOf(snapshot) ?? snapshot.accounts[0]?.id ?? '',
    name: '',
    description: '',
    occasionType: 'birthday',
    dateFieldKey: 'birthday',
    defaultTemplateId: '',
    matchPreferredLanguage: true,
    audience: { tagIds: [], excludedTagIds: [], contactIds: [], consentStates: ['opted_in'] },
    schedule: {
      offsetDays: 0,
      sendTime: '09:00',
      timeZone: 'Asia/Kuala_Lumpur',
      missedRunPolicy: 'catch_up',
      catchUpHours: 24,
      feb29Policy: 'feb_28',
    },
    status: 'draft',
  };
}

/**
 * The message key of the first check that stops a move to step `target`, or null. Every step but
 * the first needs a name, an account and a date variable; the schedule and preview also need a
 * template.
 */
export function stepCheck(draft: SaveOccasionInput, target: number): string | null {
  if (target > 0) {
    if (draft.name.trim() === '') return 'occasions.nameRequired';
    if (draft.accountId === '') return 'occasions.accountRequired';
    if (draft.dateFieldKey === '') return 'occasions.dateVariableRequired';
  }
  if (target > 2 && draft.defaultTemplateId === '') return 'occasions.templateRequired';
  return null;
}

/** Save draft needs a name, an account and a template. */
export const canSaveDraft = (draft: SaveOccasionInput) =>
  draft.name.trim() !== '' && draft.accountId !== '' && draft.defaultTemplateId !== '';

/** Each type follows its own date: custom dates take the first active date field, if any. */
export function dateFieldFor(type: OccasionType, fields: readonly DateFieldDefinition[]): string {
  if (type === 'birthday') return 'birthday';
  if (type === 'anniversary') return 'created_at';
  const first = fields.find(isDateField);
  return first ? `custom:${first.id}` : '';
}

export const isDateField = (field: DateFieldDefinition) => field.isActive && field.fieldType === 'date';

/** A new account keeps the chosen template only when the template is that account's. */
export function withAccount(draft: SaveOccasionInput, accountId: string, templates: readonly OccasionTemplate[]): SaveOccasionInput {
  const kept = templates.some((t) => t.id === draft.defaultTemplateId && t.accountId === accountId);
  return { ...draft, accountId, defaultTemplateId: kept ? draft.defaultTemplateId : '' };
}

/** Reviewed templates that Meta approved, or that Meta has not judged yet. */
export const usableTemplates = (templates: readonly OccasionTemplate[]) =>
  templates.filter((t) => t.reviewStatus === 'reviewed' && (!t.metaStatus || t.metaStatus === 'APPROVED'));

/** The account's templates whose name and language code, joined by a space, hold the search. */
export function templatesFor(templates: readonly OccasionTemplate[], accountId: string, search: string) {
  const needle = search.trim().toLowerCase();
  return templates.filter(
    (t) => t.accountId === accountId && `${t.name} ${t.language}`.toLowerCase().includes(needle),
  );
}

/** Contacts whose name and phone, joined by a space, hold the search. */
export function contactsMatching(contacts: readonly OccasionContact[], search: string) {
  const needle = search.trim().toLowerCase();
  return contacts.filter((c) => `${c.displayName} ${c.phone ?? ''}`.toLowerCase().includes(needle));
}

/** The list with the value added, or removed when it was there. */
export const toggled = (list: readonly string[], value: string) =>
  list.includes(value) ? list.filter((v) => v !== value) : [...list, value];

/** The first letters of the first two words, upper case; "?" for a blank name. */
export function avatarInitials(name: string): string {
  const letters = name
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => Array.from(word)[0] ?? '')
    .join('')
    .toUpperCase();
  return letters === '' ? '?' : letters;
}

export function statusTone(status: string): Tone {
  if (status === 'active' || status === 'completed') return 'success';
  if (status === 'failed') return 'danger';
  if (status === 'queued' || status === 'preparing') return 'info';
  return 'warning';
}

/** A time as a medium date and a short time; none or zero shows a dash. */
export const formatInstant = (ms: number | null | undefined, locale: string) =>
  ms ? new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' }).format(new Date(ms)) : '—';
