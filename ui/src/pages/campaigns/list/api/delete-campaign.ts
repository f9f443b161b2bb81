import { send } from '@/generated/commandTable';

/** Sent only from the confirmed delete dialog. */
export const deleteCampaign = (campaignId: string) => send<null>('deleteCampaign', { campaignId, confirmed: true });
