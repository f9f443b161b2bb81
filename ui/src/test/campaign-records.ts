// Campaign records as the back end writes them, for the campaign list and report tests.
import type { CampaignReportDetail, CampaignReportSummary, CampaignSummary, ReportRecipient } from '@/lib/campaigns/records';

export const campaignSummary = (over: Partial<CampaignSummary> = {}): CampaignSummary => ({
  id: 'cmp-1',
  accountId: 'acc-a',
  accountName: 'Kedai Aisyah',
  lastErrorCode: null,
  name: 'Summer sale',
  status: 'completed',
  messageBody: 'Hello',
  sourceType: 'tag',
  scheduledAt: null,
  totalRecipients: 4,
  accepted: 3,
  failed: 0,
  excluded: 1,
  variantMode: 'single',
  variantCount: 0,
  jobId: null,
  createdAt: Date.UTC(2026, 5, 1, 9, 30),
  updatedAt: Date.UTC(2026, 5, 2, 9, 30),
  recurrence: { enabled: false, interval: 0, unit: 'day', monthDay: null },
  nextRestartAt: null,
  currentRunNumber: 1,
  ...over,
});

export const reportSummary = (over: Partial<CampaignReportSummary> = {}, campaign: Partial<CampaignSummary> = {}): CampaignReportSummary => ({
  campaign: campaignSummary(campaign),
  reportKind: 'campaign',
  occasionRuleName: null,
  pending: 0,
  sending: 0,
  acknowledged: 3,
  failed: 0,
  ambiguous: 0,
  excludedAtSend: 0,
  attempted: 3,
  runCount: 1,
  startedAt: Date.UTC(2026, 5, 1, 10, 0),
  completedAt: Date.UTC(2026, 5, 1, 10, 5),
  metaTemplateName: 'summer_offer',
  metaTemplateLanguage: 'en_US',
  errors: [],
  ...over,
});

export const reportRecipient = (over: Partial<ReportRecipient> = {}): ReportRecipient => ({
  id: 'rcp-1',
  displayName: 'Aisyah Rahman',
  destination: '+60123456789',
  consent: 'opted_in',
  status: 'acknowledged',
  attemptCount: 1,
  lastErrorCode: null,
  sentAt: Date.UTC(2026, 5, 1, 10, 1),
  ...over,
});

export const reportDetail = (over: Partial<CampaignReportDetail> = {}): CampaignReportDetail => {
  const recipients = over.recipients ?? [reportRecipient()];
  return { summary: reportSummary(), recipients, recipientTotal: recipients.length, page: 1, pageSize: 100, runs: [], ...over };
};
