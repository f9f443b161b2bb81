// The wizard's state and the draft and finalise inputs made from it. Everything here is pure: the
// inputs sent are a function of the state alone, so what the user sees is what is sent.
import { cloneMetaTemplateConfig, defaultMetaTemplateConfig, type MetaTemplateConfig } from '@/lib/meta-template/model';
import type {
  CampaignDraftInput,
  CampaignFilters,
  CampaignSourceInput,
  FinalizeCampaignInput,
  WizardOpening,
} from './types';

export const REPEAT_UNITS = ['minute', 'hour', 'day', 'week', 'month', 'year'] as const;
export const CONSENT_STATES = ['opted_in', 'unknown', 'opted_out'] as const;

export interface WizardState {
  campaignId?: string;
  accountId: string;
  name: string;
  messageBody: string;
  templateName: string;
  templateLanguage: string;
  config: MetaTemplateConfig;
  tagIds: string[];
  contactIds: string[];
  keptFilters: CampaignFilters;
  consentStates: string[];
  attachmentId: string;
  unknownConsentPolicy: string;
  scheduleLater: boolean;
  scheduledText: string;
  repeat: { enabled: boolean; interval: number; unit: string; monthDay: number };
  safetyAcknowledged: boolean;
}

/** The wizard's default configuration: numbered parameters, nothing else. */
export function wizardDefaultConfig(): MetaTemplateConfig {
  return { ...defaultMetaTemplateConfig(), parameterFormat: 'numbered' };
}

const pad = (n: number) => String(n).padStart(2, '0');

/** The value of a local date-and-time input (date, hours, minutes) for a time in ms. */
export function localInputValue(ms: number): string {
  const d = new Date(ms);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/** The local wall-clock time of a date-and-time input in ms, or undefined when none or unreadable. */
export function scheduledAtOf(text: string): number | undefined {
  const match = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(text);
  if (!match) return undefined;
  const [, y, mo, d, h, mi] = match.map(Number);
  const ms = new Date(y, mo - 1, d, h, mi).getTime();
  return Number.isNaN(ms) ? undefined : ms;
}

/** The draft's configuration laid over the default: header and top-level members one by one. */
export function overlayConfig(config: Partial<MetaTemplateConfig> | undefined): MetaTemplateConfig {
  const base = wizardDefaultConfig();
  if (!config) return base;
  return cloneMetaTemplateConfig({ ...base, ...config, header: { ...base.header, ...(config.header ?? {}) } });
}

function initialTags(filters: CampaignFilters | undefined, source: CampaignSourceInput): string[] {
  if (filters?.tagIds && filters.tagIds.length > 0) return [...filters.tagIds];
  if (source.sourceType === 'tag' && source.entityId) return [source.entityId];
  return [];
}

function initialConsent(filters: CampaignFilters | undefined): string[] {
  if (filters?.consentStates && filters.consentStates.length > 0) return [...filters.consentStates];
  return filters?.consentState ? [filters.consentState] : [];
}

/** The state the wizard opens with: a new campaign, or the given draft. */
export function initialWizardState(
  opening: WizardOpening,
  defaults: { accountId: string | null; unknownConsentPolicy: string; now: Date },
): WizardState {
  const repeat = { enabled: false, interval: 1, unit: 'day', monthDay: defaults.now.getDate() };
  const draft = opening.initialDraft;
  if (!draft) {
    return {
      accountId: defaults.accountId ?? '',
      name: '',
      messageBody: '',
      templateName: '',
      templateLanguage: 'en_US',
      config: wizardDefaultConfig(),
      tagIds: [],
      contactIds: [],
      keptFilters: {},
      consentStates: [],
      attachmentId: '',
      unknownConsentPolicy: defaults.unknownConsentPolicy,
      scheduleLater: false,
      scheduledText: '',
      repeat,
      safetyAcknowledged: false,
    };
  }
  const filters = draft.source.filters;
  const recurrence = draft.recurrence;
  return {
    ...(draft.id !== undefined ? { campaignId: draft.id } : {}),
    accountId: draft.accountId,
    name: draft.name,
    messageBody: draft.messageBody,
    templateName: draft.metaTemplateName ?? '',
    templateLanguage: draft.metaTemplateLanguage ?? '',
    config: overlayConfig(draft.metaTemplateConfig),
    tagIds: initialTags(filters, draft.source),
    contactIds: [...(draft.source.contactIds ?? [])],
    keptFilters: { ...(filters ?? {}) },
    consentStates: initialConsent(filters),
    attachmentId: draft.attachmentId ?? '',
    unknownConsentPolicy: draft.unknownConsentPolicy,
    scheduleLater: opening.initialScheduledAt !== undefined,
    scheduledText: opening.initialScheduledAt !== undefined ? localInputValue(opening.initialScheduledAt) : '',
    repeat: {
      enabled: recurrence?.enabled ?? repeat.enabled,
      interval: recurrence?.interval ?? repeat.interval,
      unit: recurrence?.unit ?? repeat.unit,
      monthDay: recurrence?.monthDay ?? repeat.monthDay,
    },
    safetyAcknowledged: false,
  };
}

/** Who gets the campaign: picked contacts first, else the tags, else everyone, filtered. */
export function recipientSource(state: WizardState): CampaignSourceInput {
  const { consentState: _single, leadSourceIds: _leadSources, ...kept } = state.keptFilters;
  const sourceType = state.contactIds.length > 0 ? 'selected_contacts' : state.tagIds.length > 0 ? 'tag' : 'all_contacts';
  return {
    sourceType,
    ...(sourceType === 'tag' && state.tagIds.length === 1 ? { entityId: state.tagIds[0] } : {}),
    contactIds: [...state.contactIds],
    pastedRecipients: [],
    filters: { ...kept, consentStates: [...state.consentStates], tagIds: [...state.tagIds] },
  };
}

export function draftInput(state: WizardState): CampaignDraftInput {
  const { repeat } = state;
  return {
    ...(state.campaignId !== undefined ? { id: state.campaignId } : {}),
    accountId: state.accountId,
    name: state.name,
    messageBody: state.messageBody,
    deliveryMode: 'meta_template',
    metaTemplateName: state.templateName.trim(),
    metaTemplateLanguage: state.templateLanguage.trim(),
    metaTemplateConfig: state.config,
    unknownConsentPolicy: state.unknownConsentPolicy,
    missingValueBehavior: 'block',
    ...(state.attachmentId ? { attachmentId: state.attachmentId } : {}),
    variantMode: 'single',
    variants: [],
    source: recipientSource(state),
    recurrence: {
      enabled: repeat.enabled,
      interval: repeat.interval,
      unit: repeat.unit,
      ...(repeat.enabled && repeat.unit === 'month' ? { monthDay: repeat.monthDay } : {}),
    },
  };
}

export function finalizeInput(state: WizardState): FinalizeCampaignInput {
  const scheduledAt = state.scheduleLater ? scheduledAtOf(state.scheduledText) : undefined;
  return {
    ...draftInput(state),
    ...(scheduledAt !== undefined ? { scheduledAt } : {}),
    safetyAcknowledged: state.safetyAcknowledged,
  };
}

/** The repeat interval as typed: empty, zero, negative or unreadable becomes 1. */
export function repeatInterval(value: string | number): number {
  const n = typeof value === 'number' ? value : Number.parseInt(value, 10);
  return Number.isFinite(n) && n >= 1 ? Math.min(Math.trunc(n), 10_000) : 1;
}

/** The day of the month, clamped to 1..31. */
export function repeatMonthDay(value: string | number): number {
  const n = typeof value === 'number' ? value : Number.parseInt(value, 10);
  return Number.isFinite(n) ? Math.min(31, Math.max(1, Math.trunc(n))) : 1;
}
