/*
 * Reads consent records and suppression entries. Each statement joins a shared column list with a
 * fixed tail at compile time, and two mappers turn a stepped row into the returned struct by
 * column position. One-row readers go through db::query_found, and page readers bind limit and
 * offset. The suppression page and its count each pick one of two fixed statements by the same
 * flag, so they draw from the same rows.
 */
#include "application/consent/consent_readers.h"

#include "application/consent/internal/consent_sql.h"
#include "infrastructure/database/row_reads.h"

namespace lumapost::consent {
namespace {

using internal::JoinedSql;
using internal::kConsentRecordSelect;
using internal::kSuppressionEntrySelect;

// The id binds to ?1 through query_found's argument list.
constexpr JoinedSql kLoadConsentRecord(kConsentRecordSelect, " WHERE cr.id=?1");
// Ordering by id after recorded_at makes the order total, so records with the same time keep their
// place between pages.
constexpr JoinedSql kConsentRecordPage(kConsentRecordSelect,
                                       " ORDER BY cr.recorded_at DESC,cr.id DESC LIMIT ?1 OFFSET ?2");
constexpr JoinedSql kLoadSuppressionEntry(kSuppressionEntrySelect, " WHERE se.id=?1");

// The filter of the suppression list is one of two fixed statements chosen by the flag, never
// text built at run time.
constexpr JoinedSql kSuppressionPageAll(
    kSuppressionEntrySelect, " ORDER BY se.removed_at IS NOT NULL,se.updated_at DESC,se.id DESC LIMIT ?1 OFFSET ?2");
// "removed_at IS NOT NULL" is 0 for active entries and 1 for lifted ones, so in the all variant
// active entries sort first. In this active-only variant it is always 0, and only updated_at and
// id order the rows.
constexpr JoinedSql kSuppressionPageActive(
    kSuppressionEntrySelect,
    " WHERE se.removed_at IS NULL ORDER BY se.removed_at IS NOT NULL,se.updated_at DESC,se.id DESC LIMIT ?1 OFFSET ?2");
// Each count uses the same alias and filter as its matching page statement, so a total always
// describes the rows its page draws from.
static constexpr char kCountAllSuppressions[] = "SELECT count(*) FROM suppression_entries se";
static constexpr char kCountActiveSuppressions[] =
    "SELECT count(*) FROM suppression_entries se WHERE se.removed_at IS NULL";

// Indexes follow the select list in consent_sql.h, so reordering those columns breaks this
// mapping. Column 2 is NULL through the LEFT JOIN once the contact is gone, and column 10 is the
// provenance's "detail" value.
Result<ConsentRecord> consent_record_from(const db::Statement& row) {
  return ConsentRecord{.id = row.column_text(0),
                       .contact_id = row.column_optional_text(1),
                       .contact_name = row.column_optional_text(2),
                       .account_id = row.column_text(3),
                       .account_name = row.column_text(4),
                       .normalized_destination = row.column_text(5),
                       .state = row.column_text(6),
                       .source = row.column_text(7),
                       .recorded_at = row.column_int64(8),
                       .notes = row.column_optional_text(9),
                       .provenance = row.column_optional_text(10),
                       .actor_type = row.column_text(11)};
}

// Column 9 is updated_at, falling back to created_at, and column 11 counts the entry's reversals;
// both are computed in the select list.
Result<SuppressionEntry> suppression_entry_from(const db::Statement& row) {
  return SuppressionEntry{.id = row.column_text(0),
                          .contact_id = row.column_optional_text(1),
                          .contact_name = row.column_optional_text(2),
                          .account_id = row.column_text(3),
                          .account_name = row.column_text(4),
                          .normalized_destination = row.column_text(5),
                          .reason = row.column_text(6),
                          .source = row.column_text(7),
                          .created_at = row.column_int64(8),
                          .updated_at = row.column_int64(9),
                          .removed_at = row.column_optional_int64(10),
                          .reversal_count = row.column_int64(11)};
}

// limit fills ?1 and offset fills ?2, matching the "LIMIT ?1 OFFSET ?2" tails; collect_rows maps
// every row the query returns.
template <typename Record, typename Map>
Result<std::vector<Record>> read_page(db::Statement& query, std::int64_t limit, std::int64_t offset, Map map) {
  query.bind(1, limit).bind(2, offset);
  return db::collect_rows<Record>(query, map);
}

}  // namespace

Result<ConsentRecord> read_consent_record(db::Connection& db, std::string_view id) {
  return db::query_found(db, kLoadConsentRecord.sql(), {id}, consent_record_from);
}

Result<SuppressionEntry> read_suppression_entry(db::Connection& db, std::string_view id) {
  return db::query_found(db, kLoadSuppressionEntry.sql(), {id}, suppression_entry_from);
}

Result<ConsentRecord> load_consent_record(Database& database, std::string_view id) {
  return read_consent_record(*database.lock(), id);
}

Result<SuppressionEntry> load_suppression_entry(Database& database, std::string_view id) {
  return read_suppression_entry(*database.lock(), id);
}

Result<std::vector<ConsentRecord>> read_consent_record_page(db::Connection& db, std::int64_t limit,
                                                            std::int64_t offset) {
  LP_TRY(auto query, db.prepare(kConsentRecordPage.sql()));
  return read_page<ConsentRecord>(query, limit, offset, consent_record_from);
}

Result<std::vector<SuppressionEntry>> read_suppression_page(db::Connection& db, bool include_removed,
                                                            std::int64_t limit, std::int64_t offset) {
  LP_TRY(auto query, db.prepare(include_removed ? kSuppressionPageAll.sql() : kSuppressionPageActive.sql()));
  return read_page<SuppressionEntry>(query, limit, offset, suppression_entry_from);
}

// count(*) always yields exactly one row, so step_row reads it. Pass the same flag as
// read_suppression_page, or the total will not match the list.
Result<std::int64_t> count_suppressions(db::Connection& db, bool include_removed) {
  LP_TRY(auto query, db.prepare(include_removed ? kCountAllSuppressions : kCountActiveSuppressions));
  LP_TRY_STATUS(query.step_row());
  return query.column_int64(0);
}

}  // namespace lumapost::consent
