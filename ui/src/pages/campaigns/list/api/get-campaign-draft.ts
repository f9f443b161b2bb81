import { send } from '@/generated/commandTable';
import type { CampaignDraftInput } from '../../wizard/types';

export const getCampaignDraft = (campaignId: string) => send<CampaignDraftInput>('getCampaignDraft', { campaignId });
