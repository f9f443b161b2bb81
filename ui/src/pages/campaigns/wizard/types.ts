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
  filters?: CampaignFilters;
  [member: string]: unknown;
}

export interface CampaignRecurrenceInput {
  kind: string;
  interval?: number;
  unit?: string;
  monthDay?: number;
  endsAt?: number;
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
