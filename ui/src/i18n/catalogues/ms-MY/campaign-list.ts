import type { campaignListEn } from '../en/campaign-list';

// The campaign list controls and their dialogs in Malay.
export const campaignListMsMY: Record<keyof typeof campaignListEn, string> = {
  'campaigns.campaign': "Kempen",
  'campaigns.clone': "Klon kempen",
  'campaigns.cloneSuffix': "(salinan)",
  'campaigns.create': "Cipta kempen",
  'campaigns.delete': "Padam kempen",
  'campaigns.deleteConfirmDetail': "Ini membuang petikan penerima tempatan, sejarah penghantaran, varian dan rekod barisan gilirnya. Tindakan ini tidak boleh dibuat asal.",
  'campaigns.deleteConfirmTitle': "Padam kempen ini secara kekal?",
  'campaigns.empty': "Belum ada kempen",
  'campaigns.emptyDetail': "Cipta draf untuk pratonton penerima dan semak keselamatan sebelum sebarang penghantaran.",
  'campaigns.guardsActive': "Perlindungan aktif",
  'campaigns.needsAttention': "Perlu perhatian",
  'campaigns.progress': "Kemajuan penyerahan",
  'campaigns.recipients': "Penerima",
  'campaigns.restart': "Mulakan semula kempen",
  'campaigns.restartConfirmAction': "Mulakan semula dan hantar semula",
  'campaigns.restartConfirmDetail': "Ini meletakkan semula petikan penerima dan templat yang dibekukan ke dalam barisan gilir dan mungkin menyerahkannya sekali lagi kepada penerima. Suntingan kenalan atau templat yang kemudian tidak digunakan. Klon kempen dan pilih templat sekali lagi untuk menggunakan nilai yang lebih baharu.",
  'campaigns.restartConfirmTitle': "Mulakan semula kempen ini?",
  'campaigns.safety': "Keselamatan",
  'campaigns.subtitle': "Pemesejan pukal yang selamat persetujuan dengan pratonton penerima dan tugas berterusan.",
  'campaigns.title': "Kempen",
  'campaigns.variants.report': "Laporan varian",
  'campaigns.variants.viewReport': "Lihat laporan varian",
  'campaigns.viewDetails': "Lihat butiran kempen",
  'campaigns.viewReport': "Lihat laporan kempen",
};
