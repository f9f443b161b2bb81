import { send } from '@/generated/commandTable';
import type { CampaignVariantReport } from './types';

export const getCampaignVariantReport = (campaignId: string) =>
  send<CampaignVariantReport>('getCampaignVariantReport', { campaignId, page: 1, pageSize: 100 });
