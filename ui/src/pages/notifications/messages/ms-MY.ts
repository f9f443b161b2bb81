import type { notificationsEn } from './en';

// The notifications texts in Malay: the same keys as the English file, which the type enforces.
export const notificationsMsMY: Record<keyof typeof notificationsEn, string> = {
  'notifications.bellUnread': "Pemberitahuan, {count} belum dibaca",
  'notifications.campaignActivity': "Aktiviti kempen",
  'notifications.campaignCompletedBody': "{name} selesai: {successful} lengkap, {failed} gagal.",
  'notifications.campaignCompletedTitle': "Kempen selesai",
  'notifications.campaignFailedBody': "{name} tidak dapat diselesaikan. Buka laporannya untuk butiran.",
  'notifications.campaignFailedTitle': "Kempen gagal",
  'notifications.campaignReminderBody': "{name} akan mula menghantar dalam kira-kira satu minit.",
  'notifications.campaignReminderTitle': "Bermula dalam 1 minit",
  'notifications.campaignStartedBody': "{name} sedang dihantar.",
  'notifications.campaignStartedTitle': "Penghantaran bermula",
  'notifications.clearAll': "Kosongkan pemberitahuan",
  'notifications.empty': "Semua pemberitahuan telah dilihat",
  'notifications.emptyDetail': "Peringatan dan kemas kini status kempen akan dipaparkan di sini.",
  'notifications.loadError': "Pemberitahuan tidak dapat dimuatkan. Ia masih disimpan dengan selamat secara setempat.",
  'notifications.markAllRead': "Tandakan semua sebagai dibaca",
  'notifications.openCampaign': "Buka kempen",
  'notifications.title': "Pemberitahuan",
  'notifications.unread': "Belum dibaca",
};
