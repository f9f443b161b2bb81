// The campaign records the list, the reports page and the report view read, as the back end
// writes them. Instants are milliseconds since 1970; null where the back end writes none.

export interface CampaignRecurrence {
  enabled: boolean;
  interval: number;
  unit: string;
  monthDay: number | null;
}

/** One campaign outside the wizard: a list row, the answer of a control action. */
export interface CampaignSummary {
  id: string;
  accountId: string;
  accountName: string;
  lastErrorCode: string | null;
  name: string;
  status: string;
  messageBody: string;
  sourceType: string | null;
  scheduledAt: number | null;
  totalRecipients: number;
  /** Acknowledged recipients. */
  accepted: number;
  /** Failed or ambiguous recipients. */
  failed: number;
  /** Snapshot exclusions; send-time ones are the report's `excludedAtSend`. */
  excluded: number;
  variantMode: string;
  variantCount: number;
  jobId: string | null;
  createdAt: number;
  updatedAt: number;
  recurrence: CampaignRecurrence;
  nextRestartAt: number | null;
  currentRunNumber: number;
}

export interface ErrorCodeCount {
  code: string;
  count: number;
}

export interface CampaignReportSummary {
  campaign: CampaignSummary;
  /** "occasion" for a campaign of an occasion run. */
  reportKind: string;
  occasionRuleName: string | null;
  pending: number;
  sending: number;
  acknowledged: number;
  failed: number;
  ambiguous: number;
  excludedAtSend: number;
  attempted: number;
  runCount: number;
  startedAt: number | null;
  completedAt: number | null;
  metaTemplateName: string | null;
  metaTemplateLanguage: string | null;
  errors: ErrorCodeCount[];
}

export interface CampaignRunReport {
  runNumber: number;
  status: string;
  scheduledAt: number | null;
  startedAt: number | null;
  completedAt: number | null;
  totalRecipients: number;
  acknowledged: number;
  failed: number;
  ambiguous: number;
  excluded: number;
}

export interface ReportRecipient {
  id: string;
  displayName: string;
  destination: string;
  consent: string;
  status: string;
  attemptCount: number;
  lastErrorCode: string | null;
  sentAt: number | null;
}

export interface CampaignReportDetail {
  summary: CampaignReportSummary;
  recipients: ReportRecipient[];
  recipientTotal: number;
  page: number;
  pageSize: number;
  runs: CampaignRunReport[];
}

export interface Page<T> {
  data: T[];
  total: number;
  page: number;
  pageSize: number;
}
