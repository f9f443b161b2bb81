import { send } from '@/generated/commandTable';

/** The variant report with its first 100 recipients; its panel owns the precise shape. */
export const getCampaignVariantReport = (campaignId: string) =>
  send<unknown>('getCampaignVariantReport', { campaignId, page: 1, pageSize: 100 });
