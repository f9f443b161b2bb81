import type { appEn } from '../en/app';

// The app texts in Malay: the same keys as the English file, which the type enforces.
export const appMsMY: Record<keyof typeof appEn, string> = {
  'accessibility.skipToContent': "Langkau ke kandungan utama",

  'app.leave.discard': "Buang dan tinggalkan",
  'app.leave.stay': "Kekal",
  'app.leave.title': "Tinggalkan halaman ini?",
  'app.name': "Lumapost",
  'app.starting': "Lumapost sedang dimulakan",

  'privacy.lock.invalid': "PIN tersebut tidak diterima.",
  'privacy.lock.localOnly': "PIN disemak secara setempat dan tidak pernah dihantar dari komputer ini.",
  'privacy.lock.pin': "PIN",
  'privacy.lock.rateLimited': "Terlalu banyak percubaan. Tunggu sebentar sebelum mencuba lagi.",
  'privacy.lock.subtitle': "Masukkan PIN setempat anda untuk membuka ruang kerja ini.",
  'privacy.lock.title': "Lumapost dikunci",
  'privacy.lock.unlock': "Buka kunci ruang kerja",
  'privacy.lock.unlocking': "Membuka kunci…",
};
