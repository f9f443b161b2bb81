/*
 * Prepares an import session: it checks the requested column mapping, then under the database lock
 * and in one transaction classifies every staged row and marks the session ready. RowClassifier
 * reads rows in keyset chunks of 500, normalises each row, decides its status and stages that
 * outcome in a TEMP table, which one UPDATE then applies to the chunk. Its counts feed the
 * session's ready update and the audit entry. The first preview page is read only after the lock's
 * scope has closed.
 */
#include "application/imports/prepare.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "application/contacts/contact_validation.h"
#include "application/imports/existing_contacts.h"
#include "application/imports/header_cleaning.h"
#include "application/imports/import_json.h"
#include "application/imports/import_queries.h"
#include "application/imports/import_sessions.h"
#include "application/imports/row_normaliser.h"
#include "infrastructure/json/json_reader.h"
#include "infrastructure/json/json_writer.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::imports {
namespace {

// Rows are read in keyset chunks by (import_session_id, row_number) and each chunk is fully read
// before its rows are updated: the update changes `status`, a column of idx_import_rows_review,
// and a scan still open on that index could skip or revisit rows.
constexpr char kRowChunk[] =
    "SELECT rowid,row_number,raw_json FROM import_rows WHERE import_session_id=?1 AND row_number>?2 "
    "ORDER BY row_number LIMIT ?3";
// Keyset paging by row_number means a chunk's size never changes which rows are read, only how
// many statements run.
constexpr std::int64_t kRowChunkSize = 500;
// A chunk's outcomes are gathered in a TEMP table and applied by one statement: each statement
// on import_rows pays for its checks (one builds a small table), its savepoint and its index
// cursors, which per row cost more than the row's own update. The join walks the TEMP table in
// row order and finds each row by rowid.
constexpr char kCreateOutcomes[] =
    "CREATE TEMP TABLE IF NOT EXISTS import_row_outcomes (target INTEGER NOT NULL,normalized_json,"
    "source_identity,status,error_code,duplicate_of_row_number,existing_contact_id,resolution)";
constexpr char kStageOutcome[] =
    "INSERT INTO temp.import_row_outcomes (target,normalized_json,source_identity,status,error_code,"
    "duplicate_of_row_number,existing_contact_id,resolution) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)";
constexpr char kApplyOutcomes[] =
    "UPDATE import_rows SET normalized_json=o.normalized_json,source_identity=o.source_identity,status=o.status,"
    "error_code=o.error_code,duplicate_of_row_number=o.duplicate_of_row_number,"
    "existing_contact_id=o.existing_contact_id,imported_contact_id=NULL,resolution=o.resolution,updated_at=?1 "
    "FROM temp.import_row_outcomes o WHERE import_rows.rowid=o.target";
constexpr char kClearOutcomes[] = "DELETE FROM temp.import_row_outcomes";
constexpr char kMarkReady[] =
    "UPDATE import_sessions SET status='ready',mapping_json=?2,country_calling_code=NULL,valid_rows=?3,"
    "invalid_rows=?4,duplicate_rows=?5,existing_rows=?6,processed_rows=total_rows,updated_at=?7 WHERE id=?1";

constexpr std::string_view kCustomPrefix = "custom:";
constexpr std::size_t kMaxCustomKeyLength = 40;
constexpr std::int64_t kFirstPreviewPageSize = 50;

bool is_import_field_key(std::string_view key) {
  return std::ranges::any_of(import_field_aliases(),
                             [key](const ImportFieldAliases& field) { return field.field_key == key; });
}

// "custom:vip_level" passes; "custom:" (empty name), "custom:VIP" (upper case) and a name of 41
// characters all fail.
bool is_custom_key(std::string_view key) {
  if (!key.starts_with(kCustomPrefix)) return false;
  const std::string_view name = key.substr(kCustomPrefix.size());
  return !name.empty() && name.size() <= kMaxCustomKeyLength && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// A key mapped to an empty or all-blank header counts as unmapped.
bool maps_to_a_header(const TextMap& mapping, std::string_view key) {
  const auto found = mapping.find(key);
  return found != mapping.end() && !trim_text(found->second).empty();
}

// The string_view members point at literals, at the record's error code or at the input's policy,
// so an outcome must not outlive the record and input it came from.
struct RowOutcome {
  std::optional<std::string> normalized_json;
  std::optional<std::string> source_identity;
  std::string_view status;
  std::optional<std::string_view> error_code;
  std::optional<std::int64_t> duplicate_of;
  std::optional<std::string> existing_contact_id;
  // Invalid and duplicate rows keep "skip"; only existing and valid rows set it.
  std::string_view resolution = "skip";
};

struct OutcomeCounts {
  std::int64_t valid = 0;
  std::int64_t invalid = 0;
  std::int64_t duplicate = 0;
  std::int64_t existing = 0;
};

struct StagedRow {
  std::int64_t rowid = 0;  // the update's key: one b-tree search, where the text id takes two
  std::int64_t row_number = 0;
  std::string raw_json;
};

// One pass over the session's rows inside the caller's transaction.
class RowClassifier {
 public:
  // today_ is computed once, so every row is normalised against the same date even if the run
  // spans midnight.
  RowClassifier(db::Connection& db, const PrepareImportInput& input, std::int64_t now, ExistingContactLookup existing)
      : db_(db), input_(input), now_(now), today_(utc_date_of(now)), existing_(std::move(existing)) {}

  Status run() {
    // IF NOT EXISTS lets a second prepare on the same connection reuse the table, which each chunk
    // empties after applying it.
    LP_TRY_STATUS(db_.execute(kCreateOutcomes));
    std::int64_t after = 0;
    for (;;) {
      LP_TRY(std::vector<StagedRow> chunk, read_chunk(after));
      // An empty chunk means every row after `after` has been classified, which also covers a
      // session with no rows.
      if (chunk.empty()) return {};
      for (const StagedRow& row : chunk) LP_TRY_STATUS(classify(row));
      LP_TRY_STATUS(apply_outcomes());
      // The next chunk starts after the last row_number read, as rows come back ordered by it.
      after = chunk.back().row_number;
    }
  }

  const OutcomeCounts& counts() const { return counts_; }

 private:
  Result<std::vector<StagedRow>> read_chunk(std::int64_t after) {
    LP_TRY(db::CachedStatement stmt, db_.prepare_cached(kRowChunk));
    stmt->bind(1, input_.session_id).bind(2, after).bind(3, kRowChunkSize);
    std::vector<StagedRow> rows;
    for (;;) {
      LP_TRY(const bool more, stmt->step());
      if (!more) return rows;
      StagedRow& row = rows.emplace_back();
      LP_TRY(row.rowid, stmt->strict_int64(0));
      LP_TRY(row.row_number, stmt->strict_int64(1));
      LP_TRY(row.raw_json, stmt->strict_text(2));
    }
  }

  Status classify(const StagedRow& row) {
    LP_TRY(const TextMap raw, read_raw_import_row(row.raw_json));
    // The record outlives the outcome, whose error code may point into it.
    const auto record = normalize_import_row(raw, input_.mapping, today_);
    LP_TRY(const RowOutcome outcome, decide(row, record));
    LP_TRY(db::CachedStatement stage, db_.prepare_cached(kStageOutcome));
    stage->bind(1, row.rowid).bind(2, outcome.normalized_json).bind(3, outcome.source_identity);
    stage->bind(4, outcome.status).bind(5, outcome.error_code).bind(6, outcome.duplicate_of);
    stage->bind(7, outcome.existing_contact_id).bind(8, outcome.resolution);
    return stage->run();
  }

  Status apply_outcomes() {
    LP_TRY(db::CachedStatement apply, db_.prepare_cached(kApplyOutcomes));
    apply->bind(1, now_);
    // The table is emptied only after the update succeeds, so it holds just one chunk's rows at a
    // time.
    LP_TRY_STATUS(apply->run());
    LP_TRY(db::CachedStatement clear, db_.prepare_cached(kClearOutcomes));
    return clear->run();
  }

  // Cases are tried in this order: normalisation failure, required error, repeat phone within the
  // file, existing contact, and otherwise valid. Each row increments exactly one counter.
  Result<RowOutcome> decide(const StagedRow& row, const std::expected<NormalizedImportRow, RowErrorCode>& record) {
    RowOutcome outcome;
    if (!record) {
      ++counts_.invalid;
      outcome.status = "invalid";
      outcome.error_code = record.error();
      return outcome;
    }
    // The normalised text is kept even for a row that then fails on its required error.
    outcome.normalized_json = serialize_normalized_import_row(*record);
    if (record->required_error) {
      ++counts_.invalid;
      outcome.status = "invalid";
      outcome.error_code = *record->required_error;
      return outcome;
    }
    outcome.source_identity = record->normalized_phone;
    // Only the first row with a phone is stored: if rows 3 and 8 share a phone, row 8 becomes a
    // duplicate with duplicate_of 3.
    const auto [seen, first] = seen_phones_.try_emplace(record->normalized_phone, row.row_number);
    if (!first) {
      ++counts_.duplicate;
      outcome.status = "duplicate";
      outcome.error_code = "DUPLICATE_IN_FILE";
      outcome.duplicate_of = seen->second;
      return outcome;
    }
    // Only first occurrences reach the lookup, which checks both the phone and the email.
    LP_TRY(outcome.existing_contact_id, existing_.find(record->normalized_phone, record->email));
    if (outcome.existing_contact_id) {
      ++counts_.existing;
      outcome.status = "existing";
      // The policy was already limited to "skip" or "update" by check_prepare_import_input.
      outcome.resolution = input_.existing_policy;
      return outcome;
    }
    ++counts_.valid;
    outcome.status = "valid";
    outcome.resolution = "create";
    return outcome;
  }

  db::Connection& db_;
  const PrepareImportInput& input_;
  std::int64_t now_;
  std::chrono::year_month_day today_;
  ExistingContactLookup existing_;
  // Lives for the whole run, so rows sharing a phone across chunk boundaries are still caught.
  std::unordered_map<std::string, std::int64_t> seen_phones_;
  OutcomeCounts counts_;
};

// The staged header names (string elements of `headers`; others ignored), each once.
Result<std::set<std::string, std::less<>>> staged_headers(const std::string& document) {
  auto tree = json::read_stored_json(document);
  // The stored document belongs to the session, so an unreadable one is an internal error rather
  // than a validation fault.
  if (!tree) return fail(AppError::internal(tree.error()));
  if (!tree->is_object() || !tree->contains("headers") || !(*tree)["headers"].is_array()) {
    return fail(AppError::internal(kHeadersUnavailable));
  }
  std::set<std::string, std::less<>> headers;
  for (const json::Value& header : (*tree)["headers"]) {
    if (header.is_string()) headers.insert(header.get<std::string>());
  }
  return headers;
}

// Headers come out sorted and unique because they come from a std::set.
std::string prepared_mapping_document(const PrepareImportInput& input,
                                      const std::set<std::string, std::less<>>& headers) {
  json::JsonWriter w;
  w.begin_object().key("existingPolicy").value(input.existing_policy).key("headers").begin_array();
  for (const std::string& header : headers) w.value(header);
  w.end_array().key("mapping").begin_object();
  for (const auto& [key, header] : input.mapping) w.key(key).value(header);  // TextMap: ascending keys
  w.end_object().end_object();
  return std::move(w).take();
}

std::string counts_summary(const OutcomeCounts& counts) {
  json::JsonWriter w;
  w.begin_object()
      .key("valid").value(counts.valid)
      .key("invalid").value(counts.invalid)
      .key("duplicate").value(counts.duplicate)
      .key("existing").value(counts.existing)
      .end_object();
  return std::move(w).take();
}

Status prepare_in_transaction(db::Connection& db, const Clock& clock, const PrepareImportInput& input,
                              std::int64_t now) {
  LP_TRY(db::Transaction tx, db::Transaction::begin(db));
  LP_TRY(const std::optional<std::string> document, load_import_mapping_json(db, input.session_id));
  // No stored mapping document means the session cannot be prepared, reported as a conflict.
  if (!document) return fail(AppError::conflict(kSessionCannotBePrepared));
  LP_TRY(const auto headers, staged_headers(*document));
  for (const auto& [key, header] : input.mapping) {
    // An empty header leaves that field unmapped; any other header must match a staged header
    // exactly.
    if (!header.empty() && !headers.contains(header)) return fail(AppError::validation(kUnavailableColumn));
  }
  // The row count taken with no status filter is passed to ExistingContactLookup::open.
  LP_TRY(const std::int64_t rows, count_import_rows_by_status(db, input.session_id, std::nullopt));
  LP_TRY(ExistingContactLookup existing, ExistingContactLookup::open(db, rows));
  RowClassifier classifier(db, input, now, std::move(existing));
  LP_TRY_STATUS(classifier.run());
  const OutcomeCounts& counts = classifier.counts();
  // The stored country calling code is cleared and processed_rows is set to total_rows.
  LP_TRY(db::CachedStatement ready, db.prepare_cached(kMarkReady));
  ready->bind(1, input.session_id).bind(2, prepared_mapping_document(input, headers)).bind(3, counts.valid);
  ready->bind(4, counts.invalid).bind(5, counts.duplicate).bind(6, counts.existing).bind(7, now);
  LP_TRY_STATUS(ready->run());
  LP_TRY_STATUS(write_import_audit(db, clock, "contact_import.prepared", "import_session", input.session_id, now,
                                   counts_summary(counts)));
  return tx.commit();
}

}  // namespace

// Checks run in order (identifier, keys, phone, name, repeated headers, policy), and the first
// failure is returned.
Status check_prepare_import_input(const PrepareImportInput& input) {
  LP_TRY_STATUS(contacts::check_identifier(input.session_id));
  const TextMap& mapping = input.mapping;
  for (const auto& [key, header] : mapping) {
    if (!is_import_field_key(key) && !is_custom_key(key)) return fail(AppError::validation(kUnknownMappingField));
  }
  if (!maps_to_a_header(mapping, "phone")) return fail(AppError::validation(kPhoneColumnRequired));
  if (!maps_to_a_header(mapping, "display_name") && !maps_to_a_header(mapping, "first_name") &&
      !maps_to_a_header(mapping, "last_name")) {
    return fail(AppError::validation(kNameColumnRequired));
  }
  std::set<std::string_view> used;
  for (const auto& [key, header] : mapping) {
    if (trim_text(header).empty()) continue;
    // Two keys mapped to the same non-blank header fail, e.g. `phone` and `custom:mobile` both set
    // to "Tel".
    if (!used.insert(header).second) return fail(AppError::validation(kColumnMappedTwice));
  }
  if (input.existing_policy != "skip" && input.existing_policy != "update") {
    return fail(AppError::validation(kInvalidExistingPolicy));
  }
  return {};
}

Result<ImportPreview> prepare_import_rows(Database& database, const Clock& clock, const PrepareImportInput& input) {
  LP_TRY_STATUS(check_prepare_import_input(input));
  // One timestamp serves the staged rows' updated_at, the session, and the audit entry.
  const std::int64_t now = clock.now_ms();
  {
    auto db = database.lock();
    LP_TRY_STATUS(prepare_in_transaction(*db, clock, input, now));
  }
  // Returns page 1 of 50 rows with no status filter.
  return preview_import_rows(database,
                             ImportPreviewQuery{input.session_id, std::nullopt, 1, kFirstPreviewPageSize});
}

}  // namespace lumapost::imports
