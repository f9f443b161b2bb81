import type { campaignWizardEn } from './en';

// The campaign wizard, template guide and variant report texts in Malay.
export const campaignWizardMsMY: Record<keyof typeof campaignWizardEn, string> = {
  'campaigns.create': "Cipta kempen",
};
