import { send } from '@/generated/commandTable';
import type { CampaignReportDetail } from '@/lib/campaigns/records';

/** A campaign's report with its first 100 recipients, the only page the report view shows. */
export const getCampaignReport = (campaignId: string) =>
  send<CampaignReportDetail>('getCampaignReport', { campaignId, page: 1, pageSize: 100 });
