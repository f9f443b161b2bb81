// The nav texts in English, the fallback of the other languages.
export const navEn = {
  'nav.campaigns': "Campaigns",
  'nav.closeMenu': "Close menu",
  'nav.consent': "Consent & Suppression",
  'nav.contacts': "Contacts",
  'nav.crm': "CRM",
  'nav.dashboard': "Dashboard",
  'nav.marketing': "Marketing",
  'nav.mobileNavigation': "Compact navigation",
  'nav.occasions': "Occasions",
  'nav.primaryNavigation': "Primary navigation",
  'nav.reports': "Reports",
  'nav.settings': "Settings",
  'nav.tags': "Tags",
  'nav.templates': "Templates",
  'nav.tools': "Tools",
  'nav.waAccounts': "Accounts",
} as const;
