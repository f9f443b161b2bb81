/*
 * Merges a source contact into a target contact. merge_contact_records validates the request
 * without the lock, then commit_merge runs one transaction under the database lock. That
 * transaction checks both contacts are still active and unmerged and folds the source's fields,
 * links, custom values, related rows and identifiers into the target. It then marks the source
 * merged and writes a history row and two audit rows. The moved count flows from
 * fold_source_into_target into the history row, the target's audit and the result, and any failure
 * before commit leaves both contacts unchanged.
 */
#include "application/imports/contact_merge.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "application/contacts/contact_audit.h"
#include "application/contacts/contact_validation.h"
#include "application/imports/import_queries.h"
#include "application/imports/import_sessions.h"
#include "application/imports/internal/merge_steps.h"
#include "domain/ids.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::imports {
namespace {

// Parameters ?1 to ?6 are bound in record_merge, and the workspace is fixed to 'local'.
constexpr char kInsertHistory[] =
    "INSERT INTO contact_merge_history (id,workspace_id,target_contact_id,source_contact_id,source_fields_json,"
    "moved_counts_json,occurred_at) VALUES (?1,'local',?2,?3,?4,?5,?6)";

// The checks run in this order. Two invalid ids report the target's error first, and an identical
// pair is refused before confirmation is checked.
Status check_input(const MergeContactsInput& input) {
  LP_TRY_STATUS(contacts::check_identifier(input.target_contact_id));
  LP_TRY_STATUS(contacts::check_identifier(input.source_contact_id));
  if (input.target_contact_id == input.source_contact_id) return fail(AppError::validation(kMergeSameContact));
  if (!input.confirmed) return fail(AppError::validation(kMergeNeedsConfirmation));
  if (!internal::is_valid_merge_selection(input.use_source_fields)) {
    return fail(AppError::validation(kInvalidMergeFields));
  }
  return {};
}

// True when the selection holds the custom-fields marker, which makes copy_custom_values take the
// source's values.
bool wants_source_custom_values(const std::vector<std::string>& names) {
  return std::ranges::find(names, internal::kCustomFieldsSelection) != names.end();
}

// The selection is stored as a JSON array in the order given. Example: names a and b give
// ["a","b"].
std::string fields_json(const std::vector<std::string>& names) {
  json::JsonWriter w;
  w.begin_array();
  for (const std::string& name : names) w.value(name);
  w.end_array();
  return std::move(w).take();
}

// The stored summaries: compact JSON, members in ascending key order.
std::string moved_counts_json(std::int64_t moved) {
  json::JsonWriter w;
  w.begin_object().key("movedRecords").value(moved).end_object();
  return std::move(w).take();
}

// Example: 6 moved records and source s1 give {"movedRecords":6,"sourceContactId":"s1"}.
std::string merged_summary_json(std::int64_t moved, std::string_view source) {
  json::JsonWriter w;
  w.begin_object().key("movedRecords").value(moved).key("sourceContactId").value(source).end_object();
  return std::move(w).take();
}

std::string merged_into_summary_json(std::string_view target) {
  json::JsonWriter w;
  w.begin_object().key("targetContactId").value(target).end_object();
  return std::move(w).take();
}

// This runs inside the transaction, after the unlocked validation. A contact archived, trashed or
// merged by another call in between is refused with Conflict.
Status check_both_live(db::Connection& db, const MergeContactsInput& input) {
  for (const std::string* id : {&input.target_contact_id, &input.source_contact_id}) {
    LP_TRY(const bool live, contact_is_active_unmerged(db, *id));
    if (!live) return fail(AppError::conflict(kMergeContactsUnavailable));
  }
  return {};
}

// The changes to contacts and their related rows; returns movedRecords.
Result<std::int64_t> fold_source_into_target(db::Connection& db, const MergeContactsInput& input, std::int64_t now) {
  // movedRecords is the sum of tag links, list links and repointed rows; field copies, custom
  // values and identifiers are not counted. Example: 2 tags, 1 list and 3 repointed rows give 6.
  const std::string& target = input.target_contact_id;
  const std::string& source = input.source_contact_id;
  // The field copy runs before the target's display name is recomputed, and marking the source
  // merged is the last step.
  LP_TRY_STATUS(internal::copy_contact_fields(db, input.use_source_fields, target, source));
  LP_TRY_STATUS(internal::recompute_display_name(db, target, now));
  LP_TRY(const std::int64_t tags, internal::copy_contact_links(db, internal::kContactTagLinks, target, source, now));
  LP_TRY(const std::int64_t lists,
         internal::copy_contact_links(db, internal::kCustomerListLinks, target, source, now));
  LP_TRY_STATUS(
      internal::copy_custom_values(db, target, source, now, wants_source_custom_values(input.use_source_fields)));
  LP_TRY(const std::int64_t repointed, internal::repoint_contact_rows(db, target, source));
  LP_TRY_STATUS(internal::move_contact_identifiers(db, target, source, now));
  LP_TRY_STATUS(internal::mark_source_merged(db, target, source, now));
  return tags + lists + repointed;
}

Status record_merge(db::Connection& db, const Clock& clock, const MergeContactsInput& input, std::int64_t moved,
                    std::int64_t now) {
  const std::string& target = input.target_contact_id;
  const std::string& source = input.source_contact_id;
  LP_TRY(db::CachedStatement history, db.prepare_cached(kInsertHistory));
  // The history id comes from new_uuid_v7 with the same clock as the audits.
  history->bind(1, new_uuid_v7(clock)).bind(2, target).bind(3, source);
  history->bind(4, fields_json(input.use_source_fields)).bind(5, moved_counts_json(moved)).bind(6, now);
  LP_TRY_STATUS(history->run());
  // Both audit rows use the same now. The target's row names the source and the count, and the
  // source's row names the target.
  LP_TRY_STATUS(write_import_audit(db, clock, "contact.merged", "contact", target, now,
                                   merged_summary_json(moved, source)));
  return write_import_audit(db, clock, "contact.merged_into", "contact", source, now,
                            merged_into_summary_json(target));
}

Result<std::int64_t> commit_merge(db::Connection& db, const MergeContactsInput& input, const Clock& clock,
                                  std::int64_t now) {
  // The live check, the fold and the records all commit together or not at all.
  LP_TRY(auto tx, db::Transaction::begin(db));
  LP_TRY_STATUS(check_both_live(db, input));
  LP_TRY(const std::int64_t moved, fold_source_into_target(db, input, now));
  LP_TRY_STATUS(record_merge(db, clock, input, moved, now));
  LP_TRY_STATUS(tx.commit());
  return moved;
}

}  // namespace

Result<MergeContactsResult> merge_contact_records(Database& database, const MergeContactsInput& input,
                                                  const Clock& clock) {
  LP_TRY_STATUS(check_input(input));
  // One timestamp, taken before the lock, is used for every row the merge writes.
  const std::int64_t now = clock.now_ms();
  // The lock is held for the transaction only: the sync pass takes it itself.
  LP_TRY(const std::int64_t moved, commit_merge(*database.lock(), input, clock, now));
  // Reached only after a successful commit.
  contacts::after_contacts_changed(database);
  // The result echoes both ids from the input, with the moved count.
  return MergeContactsResult{input.target_contact_id, input.source_contact_id, moved};
}

}  // namespace lumapost::imports
