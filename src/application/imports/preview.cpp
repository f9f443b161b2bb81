/*
 * Serves the review step of an import. preview_import_rows checks the query, then under one
 * database lock counts the session's rows (optionally by status), reads one page of them in row
 * order and finally loads the session. set_import_row_resolution switches a row that matches an
 * existing contact between update and skip with a single guarded UPDATE, then reads the row back.
 * Both build their answers through import_row_from_stored, which checks that the raw JSON can be
 * read and parses the normalised record.
 */
#include "application/imports/preview.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "application/contacts/contact_validation.h"
#include "application/imports/import_sessions.h"
#include "application/imports/internal/import_query_sql.h"
#include "infrastructure/json/json_reader.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::imports {
namespace {

// Unfiltered and filtered forms, so that a filtered page walks idx_import_rows_review in row
// order instead of filtering the whole session.
constexpr char kCountAll[] = "SELECT count(*) FROM import_rows WHERE import_session_id=?1";
constexpr char kCountByStatus[] = "SELECT count(*) FROM import_rows WHERE import_session_id=?1 AND status=?2";
constexpr char kPageAll[] = "SELECT " LP_IMPORT_ROW_COLUMNS
                            " FROM import_rows WHERE import_session_id=?1 ORDER BY row_number LIMIT ?2 OFFSET ?3";
// The page statements keep ?2 and ?3 for LIMIT and OFFSET, so here the status is ?4, while the
// count form takes it as ?2.
constexpr char kPageByStatus[] =
    "SELECT " LP_IMPORT_ROW_COLUMNS
    " FROM import_rows WHERE import_session_id=?1 AND status=?4 ORDER BY row_number LIMIT ?2 OFFSET ?3";
// Every guard sits in the WHERE clause. A row that is not existing, belongs to another session, or
// whose session is not ready matches nothing, and the caller tells this apart through changes().
constexpr char kSetResolution[] =
    "UPDATE import_rows SET resolution=?1,updated_at=?2 WHERE id=?3 AND import_session_id=?4 AND status='existing' "
    "AND EXISTS (SELECT 1 FROM import_sessions WHERE id=?4 AND status='ready')";

// The accepted filter texts. A status outside this list fails the query instead of giving an empty
// page.
constexpr std::array<std::string_view, 8> kFilterStatuses = {"staged",   "valid",  "invalid", "duplicate",
                                                             "existing", "imported", "failed", "skipped"};

// None for no filter; Validation for a text that names no row status.
Result<std::optional<std::string>> row_filter(const std::optional<std::string>& status) {
  if (!status) return std::optional<std::string>();
  std::string trimmed = trim_text(*status);
  // A blank text and "all" mean no filter, the same as an absent status.
  if (trimmed.empty() || trimmed == "all") return std::optional<std::string>();
  if (std::ranges::find(kFilterStatuses, trimmed) == kFilterStatuses.end()) {
    return fail(AppError::validation(kInvalidRowFilter));
  }
  return std::optional<std::string>(std::move(trimmed));
}

Result<std::int64_t> count_rows(db::Connection& db, const std::string& session_id,
                                const std::optional<std::string>& filter) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(filter ? kCountByStatus : kCountAll));
  stmt->bind(1, session_id);
  if (filter) stmt->bind(2, *filter);
  LP_TRY_STATUS(stmt->step_row());
  return stmt->strict_int64(0);
}

Result<std::vector<ImportRow>> page_rows(db::Connection& db, const ImportPreviewQuery& query,
                                         const std::optional<std::string>& filter) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(filter ? kPageByStatus : kPageAll));
  // The offset is (page - 1) * page_size, so page 3 of 50 skips 100 rows. The caller caps the page
  // so this product fits in 64 bits.
  stmt->bind(1, query.session_id).bind(2, query.page_size).bind(3, (query.page - 1) * query.page_size);
  if (filter) stmt->bind(4, *filter);
  std::vector<ImportRow> rows;
  for (;;) {
    LP_TRY(const bool more, stmt->step());
    if (!more) break;
    LP_TRY(StoredImportRow stored, map_stored_import_row(*stmt));
    LP_TRY(ImportRow row, import_row_from_stored(std::move(stored)));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

Result<ImportRow> import_row_from_stored(StoredImportRow stored) {
  // The raw text is read only to prove that it parses. The stored text itself stays unchanged in
  // row.stored.
  if (auto raw = json::read_stored_json(stored.raw_json); !raw) return fail(AppError::internal(raw.error()));
  ImportRow row;
  if (stored.normalized_json) {
    auto normalized = parse_normalized_import_row(*stored.normalized_json);
    if (!normalized) return fail(AppError::internal(normalized.error()));
    row.normalized = std::move(*normalized);
  }
  row.stored = std::move(stored);
  return row;
}

Result<ImportPreview> preview_import_rows(Database& database, const ImportPreviewQuery& query) {
  LP_TRY_STATUS(contacts::check_identifier(query.session_id));
  if (query.page < 1 || query.page_size < 1 || query.page_size > kMaxPreviewPageSize) {
    return fail(AppError::validation(kInvalidPreviewPage));
  }
  LP_TRY(const std::optional<std::string> filter, row_filter(query.status));
  // A huge page number would overflow the offset; past the end is an empty page anyway.
  constexpr std::int64_t kMaxPage = std::numeric_limits<std::int64_t>::max() / kMaxPreviewPageSize;
  ImportPreview preview;
  preview.page = query.page;
  preview.page_size = query.page_size;
  auto db = database.lock();
  // Counting comes before the session lookup, so an unknown session counts 0 rows and then fails
  // with NotFound from load_import_session.
  LP_TRY(preview.total, count_rows(*db, query.session_id, filter));
  // With page_size at most 100 the cap is about 9.2e16. A page above it can hold no rows, so rows
  // stay empty while total is still reported.
  if (query.page <= kMaxPage) {
    LP_TRY(preview.rows, page_rows(*db, query, filter));
  }
  LP_TRY(preview.session, load_import_session(*db, query.session_id));
  return preview;
}

Result<ImportRow> set_import_row_resolution(Database& database, const Clock& clock,
                                            const ImportRowResolutionInput& input) {
  LP_TRY_STATUS(contacts::check_identifier(input.session_id));
  LP_TRY_STATUS(contacts::check_identifier(input.row_id));
  if (input.resolution != "update" && input.resolution != "skip") {
    return fail(AppError::validation(kInvalidResolution));
  }
  const std::int64_t now = clock.now_ms();
  auto db = database.lock();
  LP_TRY(db::CachedStatement update, db->prepare_cached(kSetResolution));
  update->bind(1, input.resolution).bind(2, now).bind(3, input.row_id).bind(4, input.session_id);
  LP_TRY_STATUS(update->run());
  // Zero changes covers an unknown row id as well as every guard in kSetResolution, and all of
  // them give the same Conflict.
  if (db->changes() == 0) return fail(AppError::conflict(kResolutionConflict));
  LP_TRY(std::optional<StoredImportRow> stored, load_import_row_record(*db, input.row_id));
  // A row that cannot be read back gets the same Conflict as a refused update.
  if (!stored) return fail(AppError::conflict(kResolutionConflict));
  return import_row_from_stored(std::move(*stored));
}

}  // namespace lumapost::imports
