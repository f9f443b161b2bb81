import type { navEn } from '../en/nav';

// The nav texts in Malay: the same keys as the English file, which the type enforces.
export const navMsMY: Record<keyof typeof navEn, string> = {
  'nav.campaigns': "Kempen",
  'nav.closeMenu': "Tutup menu",
  'nav.consent': "Persetujuan & Sekatan",
  'nav.contacts': "Kenalan",
  'nav.crm': "CRM",
  'nav.dashboard': "Papan pemuka",
  'nav.marketing': "Pemasaran",
  'nav.mobileNavigation': "Navigasi tetingkap padat",
  'nav.occasions': "Peristiwa",
  'nav.primaryNavigation': "Navigasi utama",
  'nav.reports': "Laporan",
  'nav.settings': "Tetapan",
  'nav.tags': "Tag",
  'nav.templates': "Templat",
  'nav.tools': "Alat",
  'nav.waAccounts': "Akaun",
};
