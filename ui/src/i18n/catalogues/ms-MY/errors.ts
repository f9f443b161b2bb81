import type { errorsEn } from '../en/errors';

// The errors texts in Malay: the same keys as the English file, which the type enforces.
export const errorsMsMY: Record<keyof typeof errorsEn, string> = {
  'errors.authenticationRequired': "Akaun pemesejan mesti disahkan semula.",
  'errors.backup': "Operasi sandaran atau pemulihan gagal semakan keselamatan.",
  'errors.conflict': "Tindakan bercanggah dengan keadaan semasa.",
  'errors.database': "Pangkalan data setempat tidak dapat menyelesaikan operasi.",
  'errors.databaseBusy': "Pangkalan data setempat sedang sibuk. Cuba lagi selepas operasi semasa selesai.",
  'errors.databaseFull': "Storan setempat penuh. Kosongkan ruang sebelum mencuba semula.",
  'errors.databaseIntegrityFailed': "Pangkalan data setempat gagal semakan integriti. Lumapost mengekalkannya dan menghentikan pemulihan tidak selamat.",
  'errors.filesystem': "Operasi fail setempat gagal.",
  'errors.import': "Import kenalan tidak dapat diselesaikan dengan selamat.",
  'errors.internal': "Ralat dalaman berlaku. Data setempat anda kekal tidak berubah.",
  'errors.migrationFailed': "Pangkalan data tidak dapat dinaik taraf. Data anda tidak dipadamkan.",
  'errors.network': "Pengangkutan pemesejan tidak dapat mencapai perkhidmatan rangkaiannya.",
  'errors.notFound': "Rekod yang diminta tidak ditemui.",
  'errors.queue': "Baris gilir tugas setempat tidak dapat menyelesaikan operasi.",
  'errors.rateLimited': "Pengangkutan pemesejan dihadkan kadar buat sementara waktu.",
  'errors.title': "Lumapost memerlukan perhatian",
  'errors.transportUnavailable': "Pemesejan tidak tersedia sehingga pengangkutan disokong disambungkan.",
  'errors.validation': "Sila semak maklumat yang ditandakan.",
};
