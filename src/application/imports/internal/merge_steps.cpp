/*
 * Runs each merge step as constant SQL on the caller's connection, with ids and times bound as
 * parameters. Every step goes through run_pair, which binds ?1 and ?2, binds ?3 only when the
 * statement declares it, and returns the connection's changes() for that statement. The field-copy
 * statements put the source at ?1 and the target at ?2. Every other statement here puts the target
 * first. copy_contact_fields therefore passes its ids in the opposite order from the other steps.
 */
#include "application/imports/internal/merge_steps.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace lumapost::imports::internal {
namespace {

// One statement per field: the column name is part of the constant, never of the input.
#define LP_COPY_FIELD(column) \
  "UPDATE contacts SET " column "=(SELECT " column " FROM contacts WHERE id=?1) WHERE id=?2"

// Nine entries, in the order merge_fields() exposes. The last entry, custom_fields, has no
// copy_sql: is_valid_merge_selection accepts the name, but copy_contact_fields skips it.
constexpr std::array<MergeField, 9> kMergeFields = {{
    {"first_name", LP_COPY_FIELD("first_name")},
    {"last_name", LP_COPY_FIELD("last_name")},
    {"company", LP_COPY_FIELD("company")},
    {"job_title", LP_COPY_FIELD("job_title")},
    {"email", LP_COPY_FIELD("email")},
    {"preferred_language", LP_COPY_FIELD("preferred_language")},
    {"birthday", LP_COPY_FIELD("birthday")},
    {"customer_type", LP_COPY_FIELD("customer_type")},
    {kCustomFieldsSelection, nullptr},
}};

#undef LP_COPY_FIELD

// A blank name would make a blank display name; the earlier one is kept instead, as the import
// never leaves a contact without a display name either.
constexpr char kRecomputeDisplayName[] =
    "UPDATE contacts SET display_name=CASE WHEN display_name_custom=1 THEN display_name "
    "WHEN trim(first_name||' '||last_name)<>'' THEN trim(first_name||' '||last_name) ELSE display_name END,"
    "updated_at=?2 WHERE id=?1";

// ?1 target, ?2 source, ?3 now. INSERT OR IGNORE leaves a value the target already has for a
// field, while each copied value gets now as its updated_at.
constexpr char kFillCustomValues[] =
    "INSERT OR IGNORE INTO contact_custom_field_values (contact_id,field_definition_id,value_json,updated_at) "
    "SELECT ?1,field_definition_id,value_json,?3 FROM contact_custom_field_values WHERE contact_id=?2";
// When the target already has a value for the field, the conflict clause replaces it with the
// source's value and now. The target's values for fields the source lacks stay untouched.
constexpr char kOverwriteCustomValues[] =
    "INSERT INTO contact_custom_field_values (contact_id,field_definition_id,value_json,updated_at) "
    "SELECT ?1,field_definition_id,value_json,?3 FROM contact_custom_field_values WHERE contact_id=?2 "
    "ON CONFLICT (contact_id,field_definition_id) DO UPDATE SET value_json=excluded.value_json,"
    "updated_at=excluded.updated_at";

// ?1 target, ?2 source; in the order the rows are re-pointed.
constexpr std::array<const char*, 8> kRepoints = {
    "UPDATE conversations SET contact_id=?1 WHERE contact_id=?2",
    "UPDATE followups SET contact_id=?1 WHERE contact_id=?2",
    "UPDATE tasks SET contact_id=?1 WHERE contact_id=?2",
    "UPDATE deals SET contact_id=?1 WHERE contact_id=?2",
    "UPDATE consent_records SET contact_id=?1 WHERE contact_id=?2",
    "UPDATE suppression_entries SET contact_id=?1 WHERE contact_id=?2",
    "UPDATE autoreply_executions SET contact_id=?1 WHERE contact_id=?2",
    "UPDATE notes SET entity_id=?1 WHERE workspace_id='local' AND entity_type='contact' AND entity_id=?2",
};

// The source's identifiers are moved rather than copied and then deleted: an identifier of a
// messaging account is unique per (account, type, value), so a copy beside the source's own row
// would break that rule and fail the merge. The target ends with the same rows either way.
constexpr char kMoveMissingIdentifiers[] =
    "UPDATE contact_identifiers SET id=lower(hex(randomblob(16))),contact_id=?1,is_primary=0,created_at=?3 "
    "WHERE contact_id=?2 AND NOT EXISTS (SELECT 1 FROM contact_identifiers t WHERE t.contact_id=?1 "
    "AND t.identifier_type=contact_identifiers.identifier_type "
    "AND t.normalized_value=contact_identifiers.normalized_value)";
// Runs only after kMoveMissingIdentifiers. By then the source's remaining rows are the ones the
// target already had, so nothing the target lacks is lost.
constexpr char kDeleteSourceIdentifiers[] = "DELETE FROM contact_identifiers WHERE contact_id=?1";

// coalesce keeps any earlier archive or deletion time; updated_at is set to now either way.
constexpr char kMarkSourceMerged[] =
    "UPDATE contacts SET merged_into_contact_id=?1,archived_at=coalesce(archived_at,?3),"
    "deleted_at=coalesce(deleted_at,?3),updated_at=?3 WHERE id=?2";

// Searches the nine entries in a straight line. The pointer it returns points into the static
// array and stays valid.
const MergeField* find_field(std::string_view name) {
  const auto found = std::ranges::find(kMergeFields, name, &MergeField::name);
  return found == kMergeFields.end() ? nullptr : &*found;
}

// Runs one statement bound with ?1 and ?2 and, when the SQL has it, ?3 now; returns the rows it
// changed.
Result<std::int64_t> run_pair(db::Connection& db, const char* sql, std::string_view first, std::string_view second,
                              std::int64_t now = 0) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(sql));
  stmt->bind(1, first).bind(2, second);
  // Statements without ?3 (the field copies and the repoints) skip this step, so the default now
  // of 0 is never bound for them.
  if (stmt->parameter_count() >= 3) stmt->bind(3, now);
  LP_TRY_STATUS(stmt->run());
  // Read straight after run and before any other statement on the connection, so it counts only
  // this statement's rows. For example, repointing two conversations returns 2.
  return static_cast<std::int64_t>(db.changes());
}

}  // namespace

const LinkTable kContactTagLinks{
    "INSERT OR IGNORE INTO contact_tags (contact_id,tag_id,created_at) "
    "SELECT ?1,tag_id,?3 FROM contact_tags WHERE contact_id=?2",
    "DELETE FROM contact_tags WHERE contact_id=?1"};
const LinkTable kCustomerListLinks{
    "INSERT OR IGNORE INTO customer_list_members (list_id,contact_id,added_at) "
    "SELECT list_id,?1,?3 FROM customer_list_members WHERE contact_id=?2",
    "DELETE FROM customer_list_members WHERE contact_id=?1"};

std::span<const MergeField> merge_fields() { return kMergeFields; }

// The views in seen point into names, which outlives the set. all_of stops at the first failure,
// so ["email","email"] fails on its second entry.
bool is_valid_merge_selection(const std::vector<std::string>& names) {
  std::unordered_set<std::string_view> seen;
  return std::ranges::all_of(names, [&](const std::string& name) {
    return find_field(name) != nullptr && seen.insert(name).second;
  });
}

// Unknown names and custom_fields are skipped without error, which is why callers must validate
// first.
Status copy_contact_fields(db::Connection& db, const std::vector<std::string>& names, std::string_view target,
                           std::string_view source) {
  for (const std::string& name : names) {
    const MergeField* field = find_field(name);
    if (field == nullptr || field->copy_sql == nullptr) continue;
    // The arguments are source then target, because copy_sql puts the source at ?1.
    LP_TRY_STATUS(run_pair(db, field->copy_sql, source, target));
  }
  return {};
}

Status recompute_display_name(db::Connection& db, std::string_view target, std::int64_t now) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(kRecomputeDisplayName));
  stmt->bind(1, target).bind(2, now);
  return stmt->run();
}

Result<std::int64_t> copy_contact_links(db::Connection& db, const LinkTable& table, std::string_view target,
                                        std::string_view source, std::int64_t now) {
  // The count covers only the insert and is taken before the delete runs, so the delete's rows are
  // not included.
  LP_TRY(const std::int64_t inserted, run_pair(db, table.copy_sql, target, source, now));
  LP_TRY(db::CachedStatement remove, db.prepare_cached(table.delete_sql));
  remove->bind(1, source);
  LP_TRY_STATUS(remove->run());
  return inserted;
}

Status copy_custom_values(db::Connection& db, std::string_view target, std::string_view source, std::int64_t now,
                          bool source_wins) {
  // The fill-or-overwrite choice happens here; the row count is discarded.
  LP_TRY_STATUS(run_pair(db, source_wins ? kOverwriteCustomValues : kFillCustomValues, target, source, now));
  return {};
}

// If any statement fails, it returns at once and leaves the earlier repoints to the caller's
// transaction.
Result<std::int64_t> repoint_contact_rows(db::Connection& db, std::string_view target, std::string_view source) {
  std::int64_t changed = 0;
  for (const char* sql : kRepoints) {
    LP_TRY(const std::int64_t rows, run_pair(db, sql, target, source));
    // For example, three conversations plus one deal give 4.
    changed += rows;
  }
  return changed;
}

Status move_contact_identifiers(db::Connection& db, std::string_view target, std::string_view source,
                                std::int64_t now) {
  // Example: the source has phone A and email B, and the target has phone A. B moves under a new
  // id with is_primary 0, then the delete below removes the source's A.
  LP_TRY_STATUS(run_pair(db, kMoveMissingIdentifiers, target, source, now));
  LP_TRY(db::CachedStatement remove, db.prepare_cached(kDeleteSourceIdentifiers));
  remove->bind(1, source);
  return remove->run();
}

Status mark_source_merged(db::Connection& db, std::string_view target, std::string_view source, std::int64_t now) {
  // The row count is discarded.
  LP_TRY_STATUS(run_pair(db, kMarkSourceMerged, target, source, now));
  return {};
}

}  // namespace lumapost::imports::internal
