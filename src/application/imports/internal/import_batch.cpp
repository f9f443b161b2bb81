/*
 * Records what became of each staged row of an import batch and works out which mapped fields the
 * row's file supplied. given_fields parses the row's raw JSON and keeps each mapped key whose cell
 * is not empty. The two mark functions set the row's status with the batch's single timestamp
 * (BatchContext::at), so every row of one batch shares the same updated_at.
 */
#include "application/imports/internal/import_batch.h"

#include "application/imports/import_json.h"
#include "application/imports/row_normaliser.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::imports::internal {
namespace {

// Sets error_code to NULL, so a row that carried a code before it was imported loses it.
constexpr char kMarkImported[] =
    "UPDATE import_rows SET status='imported',imported_contact_id=?2,error_code=NULL,updated_at=?3 WHERE id=?1";
// Changes only the status, the code and the time; imported_contact_id keeps whatever value it had.
constexpr char kMarkFailed[] = "UPDATE import_rows SET status='failed',error_code=?2,updated_at=?3 WHERE id=?1";

}  // namespace

GivenFields given_fields(const TextMap& mapping, const std::string& raw_json) {
  GivenFields given;
  const Result<TextMap> read = read_raw_import_row(raw_json);
  // An unreadable raw row gives an empty set instead of an error.
  if (!read) return given;
  const TextMap& raw = *read;
  for (const auto& [key, header] : mapping) {
    if (!mapped_cell_value(mapping, raw, key).empty()) given.insert(key);
  }
  return given;
}

Status mark_row_failed(const BatchContext& b, const BatchRow& row, std::string_view code) {
  LP_TRY(db::CachedStatement stmt, b.db.prepare_cached(kMarkFailed));
  stmt->bind(1, row.id).bind(2, code).bind(3, b.at);
  return stmt->run();
}

Status mark_row_imported(const BatchContext& b, const BatchRow& row, std::string_view contact_id) {
  LP_TRY(db::CachedStatement mark, b.db.prepare_cached(kMarkImported));
  mark->bind(1, row.id).bind(2, contact_id).bind(3, b.at);
  return mark->run();
}

}  // namespace lumapost::imports::internal
