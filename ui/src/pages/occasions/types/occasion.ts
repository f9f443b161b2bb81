// The records of the occasions page, as the occasion, tag, template and contact commands write them.

export type OccasionType = 'birthday' | 'anniversary' | 'custom_date';
export type RuleStatus = 'draft' | 'active' | 'paused';

export interface OccasionAudienceInput {
  tagIds: string[];
  excludedTagIds: string[];
  contactIds: string[];
  consentStates: string[];
}

export interface OccasionScheduleInput {
  offsetDays: number;
  sendTime: string;
  timeZone: string;
  missedRunPolicy: string;
  catchUpHours: number;
  feb29Policy: string;
  /** YYYY-MM-DD; absent or null: no bound. */
  startsOn?: string | null;
  endsOn?: string | null;
}

/** The editable form of a rule: what the editor sends and what `get_occasion` answers. */
export interface SaveOccasionInput {
  id?: string | null;
  accountId: string;
  name: string;
  description: string;
  occasionType: string;
  dateFieldKey: string;
  defaultTemplateId: string;
  matchPreferredLanguage: boolean;
  audience: OccasionAudienceInput;
  schedule: OccasionScheduleInput;
  status: string;
}

export interface OccasionRule extends SaveOccasionInput {
  id: string;
  accountName: string;
  templateName: string;
  templateLanguage: string;
  nextRunAt: number | null;
  lastRunAt: number | null;
}

export interface OccasionSummary {
  active: number;
  upcoming30Days: number;
  attention: number;
}

export interface OccasionRulePage {
  data: OccasionRule[];
  total: number;
  summary: OccasionSummary;
}

export interface UpcomingOccasion {
  ruleId: string;
  ruleName: string;
  contactId: string;
  contactName: string;
  phone: string;
  eventDate: string;
  sendAt: number;
  templateName: string;
  templateLanguage: string;
  occurrenceKey: string;
  status: string;
  exclusionReason: string | null;
}

export interface OccasionPreview {
  eligible: number;
  excluded: number;
  missingPhone: number;
  occurrences: UpcomingOccasion[];
  canActivate: boolean;
}

export interface OccasionRun {
  id: string;
  ruleId: string;
  ruleName: string;
  scheduledAt: number;
  status: string;
  queuedCount: number;
  accepted: number;
  failed: number;
}

export interface Page<T> {
  data: T[];
}

export interface OccasionTag {
  id: string;
  name: string;
}

export interface OccasionTemplate {
  id: string;
  name: string;
  category: string;
  language: string;
  accountId: string | null;
  reviewStatus: string;
  metaStatus: string | null;
}

export interface OccasionContact {
  id: string;
  displayName: string;
  phone?: string | null;
}

export interface DateFieldDefinition {
  id: string;
  label: string;
  fieldType: string;
  isActive: boolean;
}

export type RuleAction = 'pause' | 'resume' | 'activate' | 'clone' | 'archive' | 'delete';
