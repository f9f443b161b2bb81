import type { campaignWizardEn } from './en';

// The campaign wizard, template guide and variant report texts in Simplified Chinese.
export const campaignWizardZhCN: Record<keyof typeof campaignWizardEn, string> = {
  'campaigns.create': "创建营销活动",
};
