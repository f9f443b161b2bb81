#include "application/imports/internal/staging_steps.h"

#include <algorithm>

#include "application/imports/header_cleaning.h"
#include "application/imports/import_json.h"
#include "application/imports/import_sessions.h"
#include "application/imports/staging.h"
#include "domain/ids.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::imports::internal {
namespace {

constexpr char kInsertSession[] =
    "INSERT INTO import_sessions (id,workspace_id,source_type,status,mapping_json,total_rows,processed_rows,"
    "created_at,original_filename,updated_at) VALUES (?1,'local',?2,'staged',?3,0,0,?4,?5,?4)";
// Records are gathered in a TEMP table and moved into import_rows by one statement per batch:
// each statement on import_rows pays for its checks (one builds a small table) and four index
// cursors, which per row cost more than the row itself. The TEMP table vanishes with the
// connection, and a rolled-back staging takes its rows with it.
constexpr char kCreateBatch[] =
    "CREATE TEMP TABLE IF NOT EXISTS import_staging_rows (id TEXT NOT NULL,row_number INTEGER NOT NULL,"
    "raw_json TEXT NOT NULL)";
constexpr char kStageRow[] = "INSERT INTO temp.import_staging_rows (id,row_number,raw_json) VALUES (?1,?2,?3)";
constexpr char kInsertBatch[] =
    "INSERT INTO import_rows (id,import_session_id,row_number,raw_json,status,error_code,resolution,updated_at) "
    "SELECT id,?1,row_number,raw_json,'staged',NULL,'skip',?2 FROM temp.import_staging_rows ORDER BY rowid";
constexpr char kClearBatch[] = "DELETE FROM temp.import_staging_rows";
constexpr std::size_t kBatchRows = 500;
constexpr char kSetTotalRows[] = "UPDATE import_sessions SET total_rows=?2,updated_at=?3 WHERE id=?1";

// Judged on trimmed views: no cell is copied only to be tested.
bool is_blank(const DelimitedRecord& record) {
  return std::ranges::all_of(record.cells, [](const std::string& cell) { return trim_unicode(cell).empty(); });
}

struct StagingContext {
  db::Connection& db;
  const Clock& clock;
  const std::string& session_id;
  std::int64_t staged_at;
  const std::vector<std::string>& headers;
};

// Batches of records on their way into import_rows.
class RowBatch {
 public:
  explicit RowBatch(const StagingContext& at) : at_(at) {}

  Status add(std::int64_t row_number, const TextPairs& raw) {
    if (ids_.empty()) ids_ = new_uuid_v7s(at_.clock, kBatchRows);
    LP_TRY(db::CachedStatement stage, at_.db.prepare_cached(kStageRow));
    stage->bind(1, ids_[used_++]).bind(2, row_number).bind(3, text_pairs_json(raw));
    LP_TRY_STATUS(stage->run());
    if (used_ == ids_.size()) return flush();
    return {};
  }

  Status flush() {
    if (used_ == 0) return {};
    LP_TRY(db::CachedStatement insert, at_.db.prepare_cached(kInsertBatch));
    insert->bind(1, at_.session_id).bind(2, at_.staged_at);
    LP_TRY_STATUS(insert->run());
    LP_TRY(db::CachedStatement clear, at_.db.prepare_cached(kClearBatch));
    LP_TRY_STATUS(clear->run());
    ids_.clear();
    used_ = 0;
    return {};
  }

 private:
  const StagingContext& at_;
  std::vector<std::string> ids_;  // made a batch at a time: one lock and one draw of randomness
  std::size_t used_ = 0;
};

// Reads the data records into rows inside the open transaction; the number of stored rows.
Result<std::int64_t> store_rows(const StagingContext& at, const RecordSource& next, std::vector<TextPairs>& samples) {
  LP_TRY_STATUS(at.db.execute(kCreateBatch));
  RowBatch batch(at);
  DelimitedRecord record;
  std::size_t records = 0;
  std::int64_t stored = 0;
  for (;;) {
    LP_TRY(const bool more, next(record));
    if (!more) break;
    if (++records > kMaxDataRecords) return fail(AppError::import_error(kTooManyRows));
    if (!record.readable) return fail(AppError::import_error(kRowUnreadable));
    LP_TRY_STATUS(check_import_row_cells(record));
    if (is_blank(record)) continue;
    TextPairs raw = build_raw_import_row(at.headers, record.cells);
    LP_TRY_STATUS(batch.add(++stored, raw));
    if (samples.size() < kSampleRows) samples.push_back(std::move(raw));
  }
  if (stored == 0) return fail(AppError::import_error(kNoDataRows));
  LP_TRY_STATUS(batch.flush());
  return stored;
}

}  // namespace

Result<StagedImport> store_staged_import(Database& database, const Clock& clock, std::vector<std::string> headers,
                                         const RecordSource& next, const std::string& source_type,
                                         const std::optional<std::string>& original_filename) {
  StagedImport staged;
  const std::string session_id = new_uuid_v7(clock);
  const std::int64_t staged_at = clock.now_ms();
  staged.suggested_mapping = suggest_import_mapping(headers);
  const std::string document = mapping_document_json(headers, staged.suggested_mapping);
  {
    auto db = database.lock();
    LP_TRY(db::Transaction tx, db::Transaction::begin(*db));
    LP_TRY(db::CachedStatement insert, db->prepare_cached(kInsertSession));
    insert->bind(1, session_id).bind(2, source_type).bind(3, document).bind(4, staged_at).bind(5, original_filename);
    LP_TRY_STATUS(insert->run());
    const StagingContext context{*db, clock, session_id, staged_at, headers};
    LP_TRY(const std::int64_t stored, store_rows(context, next, staged.sample_rows));
    LP_TRY(db::CachedStatement total, db->prepare_cached(kSetTotalRows));
    total->bind(1, session_id).bind(2, stored).bind(3, staged_at);
    LP_TRY_STATUS(total->run());
    LP_TRY_STATUS(tx.commit());
  }
  LP_TRY(staged.session, get_import_session(database, session_id));
  staged.headers = std::move(headers);
  return staged;
}

}  // namespace lumapost::imports::internal
