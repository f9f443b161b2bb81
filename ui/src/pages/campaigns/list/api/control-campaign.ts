import { send } from '@/generated/commandTable';
import type { CampaignSummary } from '@/lib/campaigns/records';

export type CampaignControlAction = 'pause' | 'resume' | 'restart';

/** A restart resends the frozen snapshot, so it goes only with the user's confirmation. */
export const controlCampaign = (campaignId: string, action: CampaignControlAction) =>
  send<CampaignSummary>('controlCampaign', { campaignId, action, ...(action === 'restart' ? { confirmed: true } : {}) });
