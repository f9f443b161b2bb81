// The campaign wizard, template guide and variant report texts in English, the fallback of the
// other languages.
export const campaignWizardEn = {
  'campaigns.create': "Create campaign",
};
