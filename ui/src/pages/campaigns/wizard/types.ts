// The records the campaign wizard exchanges with the back end, as the commands send and answer
// them. Only the members the pages read are typed closely; the rest pass through unchanged.
import type { MetaTemplateConfig } from '@/lib/meta-template/model';

export interface CampaignFilters {
  tagIds?: string[];
  consentState?: string;
  consentStates?: string[];
  [member: string]: unknown;
}

export interface CampaignSourceInput {
  sourceType: string;
  entityId?: string;
  contactIds?: string[];
  pastedRecipients?: unknown[];
  filters?: CampaignFilters;
  [member: string]: unknown;
}

export interface CampaignRecurrenceInput {
  enabled: boolean;
  interval: number;
  unit: string;
  monthDay?: number;
  [member: string]: unknown;
}

export interface CampaignDraftInput {
  id?: string;
  accountId: string;
  name: string;
  messageBody: string;
  deliveryMode?: string;
  metaTemplateName?: string;
  metaTemplateLanguage?: string;
  metaTemplateConfig?: MetaTemplateConfig;
  unknownConsentPolicy: string;
  missingValueBehavior: string;
  attachmentId?: string;
  variantMode: string;
  variants?: unknown[];
  source: CampaignSourceInput;
  recurrence?: CampaignRecurrenceInput;
}

export interface FinalizeCampaignInput extends CampaignDraftInput {
  scheduledAt?: number;
  safetyAcknowledged: boolean;
}

/** The summary save and finalise answer, and the rows of `list_campaigns`. */
export interface CampaignSummary {
  id: string;
  name: string;
  status: string;
  [member: string]: unknown;
}

/** How the list half opens the wizard: empty, or on a draft to edit or a clone's draft. */
export interface WizardOpening {
  initialDraft?: CampaignDraftInput;
  initialStatus?: string;
  initialScheduledAt?: number;
}

export interface PreviewRecipient {
  destination: string;
  displayName: string;
  exclusionReason: string | null;
  variantName: string | null;
  renderedBody: string;
}

/** The members of a preview the wizard reads. */
export interface CampaignPreview {
  summary: { total: number; unknownConsent: number; optedOut: number; suppressed: number; invalid: number; duplicates: number };
  included: number;
  excluded: number;
  canFinalize: boolean;
  blockReasons: string[];
  unassigned: number;
  variants: Array<{ id: string; name: string; assigned: number }>;
  recipients: PreviewRecipient[];
}

export const EMPTY_PREVIEW: CampaignPreview = {
  summary: { total: 0, unknownConsent: 0, optedOut: 0, suppressed: 0, invalid: 0, duplicates: 0 },
  included: 0,
  excluded: 0,
  canFinalize: false,
  blockReasons: [],
  unassigned: 0,
  variants: [],
  recipients: [],
};

/** The members of a template record the wizard reads. */
export interface WizardTemplate {
  id: string;
  name: string;
  body: string;
  language: string;
  reviewStatus: string;
  metaTemplateConfig: MetaTemplateConfig | null;
  attachment: { id: string; fileName: string } | null;
}

export interface WizardTag {
  id: string;
  name: string;
  color: string;
}

export interface WizardContact {
  id: string;
  displayName: string;
  phone?: string | null;
  consentState?: string | null;
  tags?: string[] | null;
}

export interface ListPage<T> {
  data: T[];
}
