import { send } from '@/generated/commandTable';
import type { CampaignDraftInput } from '../../wizard/types';

/** Stores a copy of the campaign as a new draft under `name` and answers that draft. */
export const cloneCampaign = (campaignId: string, name: string) => send<CampaignDraftInput>('cloneCampaign', { campaignId, name });
