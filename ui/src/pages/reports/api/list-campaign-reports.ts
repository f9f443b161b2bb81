import { send } from '@/generated/commandTable';
import type { CampaignReportSummary, Page } from '@/lib/campaigns/records';

/** The 50 most recently changed started campaigns, of one account or, with none, of all. */
export const listCampaignReports = (accountId: string | null) =>
  send<Page<CampaignReportSummary>>('listCampaignReports', { page: 1, pageSize: 50, ...(accountId ? { accountId } : {}) });
