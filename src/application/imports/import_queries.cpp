/*
 * Thin query functions over the import, job, contact and lookup tables. Each binds its arguments
 * to SQL from import_query_sql and maps the result with a small row mapper. query_one yields an
 * empty optional when no row is found, and count_of reads one integer. Only the duplicate-pair
 * loader issues several queries in turn: two per pair.
 */
#include "application/imports/import_queries.h"

#include "application/imports/import_sessions.h"
#include "application/imports/internal/import_query_sql.h"
#include "infrastructure/database/row_reads.h"

namespace lumapost::imports {
namespace {

using db::count_of;
using db::query_one;

Result<std::string> first_text(const db::Statement& row) { return row.strict_text(0); }

// Column order must match the SELECT: pause first, then cancel.
Result<JobControlFlags> map_flags(const db::Statement& row) {
  JobControlFlags flags;
  LP_TRY_STATUS(db::read_columns(row, flags.pause_requested, flags.cancel_requested));
  return flags;
}

Result<ActiveCustomField> map_custom_field(const db::Statement& row) {
  ActiveCustomField field;
  LP_TRY_STATUS(db::read_columns(row, field.id, field.field_type, field.options_json));
  return field;
}

// Splits on "||" and drops empty pieces, e.g. "vip||lead||" gives {"vip","lead"}, "a||||b" gives
// {"a","b"}, and "" gives none.
std::vector<std::string> split_tag_names(std::string_view joined) {
  std::vector<std::string> names;
  constexpr std::string_view kSeparator = "||";
  for (;;) {
    const std::size_t end = joined.find(kSeparator);
    if (std::string_view piece = joined.substr(0, end); !piece.empty()) names.emplace_back(piece);
    if (end == std::string_view::npos) break;
    // Skips past the separator; when no separator is left, the last piece was handled above and
    // the loop ends.
    joined.remove_prefix(end + kSeparator.size());
  }
  return names;
}

Result<DuplicateCandidate> map_candidate(const db::Statement& row) {
  DuplicateCandidate c;
  std::string tags;
  LP_TRY_STATUS(db::read_columns(row, c.id, c.display_name, c.phone, c.email, c.company, tags));
  c.tags = split_tag_names(tags);
  return c;
}

}  // namespace

// The column order must match the SELECT in kLoadRowRecord.
Result<StoredImportRow> map_stored_import_row(const db::Statement& row) {
  StoredImportRow r;
  LP_TRY_STATUS(db::read_columns(row, r.id, r.row_number, r.raw_json, r.normalized_json, r.status, r.error_code,
                                 r.duplicate_of_row_number, r.existing_contact_id, r.imported_contact_id,
                                 r.resolution));
  return r;
}

Result<std::int64_t> count_import_rows_by_status(db::Connection& db, std::string_view session_id,
                                                 std::optional<std::string_view> status) {
  return count_of(db, internal::kCountRowsByStatus, {session_id, status});
}

Result<std::optional<ImportSession>> load_import_session_record(db::Connection& db, std::string_view session_id) {
  auto session = load_import_session(db, session_id);
  // Only NotFound becomes an empty optional; any other error is passed on.
  if (!session && session.error().kind() == ErrorKind::kNotFound) return std::optional<ImportSession>();
  LP_TRY(ImportSession found, std::move(session));
  return std::optional<ImportSession>(std::move(found));
}

Result<std::optional<StoredImportRow>> load_import_row_record(db::Connection& db, std::string_view row_id) {
  return query_one(db, internal::kLoadRowRecord, {row_id}, map_stored_import_row);
}

Result<std::optional<std::string>> load_import_mapping_json(db::Connection& db, std::string_view session_id) {
  return query_one(db, internal::kLoadMappingJson, {session_id}, first_text);
}

Result<std::optional<std::string>> load_import_session_status(db::Connection& db, std::string_view session_id) {
  return query_one(db, internal::kLoadSessionStatus, {session_id}, first_text);
}

Result<std::int64_t> count_import_rows_to_write(db::Connection& db, std::string_view session_id) {
  return count_of(db, internal::kCountRowsToWrite, {session_id});
}

Result<std::optional<std::string>> find_existing_contact_id(db::Connection& db, std::string_view normalized_phone,
                                                            std::optional<std::string_view> email) {
  return query_one(db, internal::kFindExistingContactId, {normalized_phone, email}, first_text);
}

Result<std::optional<JobControlFlags>> read_job_control_flags(db::Connection& db, std::string_view job_id) {
  return query_one(db, internal::kReadJobControlFlags, {job_id}, map_flags);
}

Result<std::int64_t> last_checkpoint_sequence(db::Connection& db, std::string_view job_id) {
  // Reads the single integer the query returns. The import job uses it as the row-number bound for
  // its next batch.
  return count_of(db, internal::kLastCheckpointSequence, {job_id});
}

Result<std::optional<std::string>> find_lead_source_id_by_name(db::Connection& db, std::string_view name) {
  return query_one(db, internal::kFindLeadSourceIdByName, {name}, first_text);
}

Result<std::optional<std::string>> find_tag_id_by_name(db::Connection& db, std::string_view name) {
  return query_one(db, internal::kFindTagIdByName, {name}, first_text);
}

Result<std::optional<ActiveCustomField>> find_active_custom_field_by_key(db::Connection& db,
                                                                         std::string_view field_key) {
  return query_one(db, internal::kFindActiveCustomFieldByKey, {field_key}, map_custom_field);
}

Result<std::int64_t> count_imported_import_rows(db::Connection& db, std::string_view session_id) {
  return count_of(db, internal::kCountImportedRows, {session_id});
}

Result<std::int64_t> count_failed_import_rows(db::Connection& db, std::string_view session_id) {
  return count_of(db, internal::kCountFailedRows, {session_id});
}

Result<std::optional<DuplicateCandidate>> load_duplicate_candidate_row(db::Connection& db,
                                                                       std::string_view contact_id) {
  return query_one(db, internal::kLoadDuplicateCandidate, {contact_id}, map_candidate);
}

Result<bool> contact_is_active_unmerged(db::Connection& db, std::string_view contact_id) {
  LP_TRY(const std::int64_t exists, count_of(db, internal::kContactIsActiveUnmerged, {contact_id}));
  // Any non-zero count means the contact exists active and unmerged.
  return exists != 0;
}

Result<std::vector<DuplicatePair>> load_duplicate_pair_candidates(db::Connection& db,
                                                                  const std::vector<DuplicatePairRow>& rows) {
  std::vector<DuplicatePair> pairs;
  pairs.reserve(rows.size());
  for (const DuplicatePairRow& row : rows) {
    LP_TRY(std::optional<DuplicateCandidate> first, load_duplicate_candidate_row(db, row.first_id));
    // A pair whose contact has gone fails the whole load, rather than being dropped from the
    // result.
    if (!first) return fail(db::row_read_failure("duplicate candidate vanished", internal::kLoadDuplicateCandidate));
    LP_TRY(std::optional<DuplicateCandidate> second, load_duplicate_candidate_row(db, row.second_id));
    if (!second) return fail(db::row_read_failure("duplicate candidate vanished", internal::kLoadDuplicateCandidate));
    pairs.push_back({row.identity_type, row.identity_display, std::move(*first), std::move(*second)});
  }
  return pairs;
}

}  // namespace lumapost::imports
