import { send } from '@/generated/commandTable';
import type { CampaignSummary, Page } from '@/lib/campaigns/records';

/** The 25 most recently changed campaigns of one account or, with none, of all accounts. */
export const listCampaigns = (accountId: string | null) =>
  send<Page<CampaignSummary>>('listCampaigns', { page: 1, pageSize: 25, ...(accountId ? { accountId } : {}) });
