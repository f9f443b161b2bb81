import { send } from '@/generated/commandTable';
import type { CampaignReportDetail } from '@/lib/campaigns/records';

export const refreshPausedCampaignAudience = (campaignId: string) =>
  send<CampaignReportDetail>('refreshPausedCampaignAudience', { campaignId });
