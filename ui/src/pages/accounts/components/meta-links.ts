/** Meta's pages that the credentials guide links to. */
export const metaLinks = {
  whatsappAccounts: 'https://business.facebook.com/settings/whatsapp-business-accounts',
  appDashboard: 'https://developers.facebook.com/apps/',
  systemUsers: 'https://business.facebook.com/settings/system-users',
  cloudApiSetup: 'https://developers.facebook.com/docs/whatsapp/cloud-api/get-started',
} as const;
