import { send } from '@/generated/commandTable';
import type { CampaignReportDetail } from '@/lib/campaigns/records';

export const removePausedCampaignRecipient = (campaignId: string, recipientId: string) =>
  send<CampaignReportDetail>('removePausedCampaignRecipient', { campaignId, recipientId });
