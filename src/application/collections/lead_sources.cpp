/*
 * Stores lead sources in the lead_sources table of workspace 'local' and implements their listing,
 * loading, saving and archiving. Saving and archiving run in two stages. First a helper opens a
 * transaction on the locked connection, runs its checks and write, adds the audit row and commits.
 * Then the public function runs the contact-sync pass and, for a save, reloads the row. Every
 * input value reaches the constant SQL only as a bound parameter.
 */
#include "application/collections/lead_sources.h"

#include "application/audit/audit_log.h"
#include "application/contacts/contact_audit.h"
#include "domain/ids.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::collections {
namespace {

// ?1 is include_archived: when it is 1 every row passes, when 0 only rows with no archive time
// pass. archived_at IS NOT NULL sorts as 0 for active rows, which puts them first.
static constexpr char kListSources[] =
    "SELECT id, name, source_key, is_builtin, archived_at IS NOT NULL FROM lead_sources "
    "WHERE workspace_id = 'local' AND (?1 OR archived_at IS NULL) "
    "ORDER BY archived_at IS NOT NULL, is_builtin DESC, name COLLATE NOCASE, id";
static constexpr char kLoadSource[] =
    "SELECT id, name, source_key, is_builtin, archived_at IS NOT NULL FROM lead_sources "
    "WHERE id = ? AND workspace_id = 'local'";
// ?2 is the source being renamed, absent when creating, so a source that keeps its own name is no
// clash. Only rows with no archive time are compared.
static constexpr char kActiveNameTaken[] =
    "SELECT EXISTS(SELECT 1 FROM lead_sources WHERE workspace_id = 'local' AND archived_at IS NULL "
    "AND name = ?1 COLLATE NOCASE AND (?2 IS NULL OR id <> ?2))";
static constexpr char kCountActive[] =
    "SELECT count(*) FROM lead_sources WHERE workspace_id = 'local' AND archived_at IS NULL";
static constexpr char kInsertSource[] =
    "INSERT INTO lead_sources (id, workspace_id, name, is_builtin, created_at, updated_at) "
    "VALUES (?1, 'local', ?2, 0, ?3, ?3)";
static constexpr char kIsBuiltin[] = "SELECT is_builtin FROM lead_sources WHERE id = ? AND workspace_id = 'local'";
// Clearing archived_at is what brings an archived source back. The row is updated only after
// check_custom_source has found it in 'local'.
static constexpr char kRenameSource[] =
    "UPDATE lead_sources SET name = ?1, archived_at = NULL, updated_at = ?2 WHERE id = ?3";
static constexpr char kArchiveSource[] = "UPDATE lead_sources SET archived_at = ?1, updated_at = ?1 WHERE id = ?2";

constexpr std::size_t kMaxNameLength = 80;

// The column order must match both select lists above. The fifth column is the 0 or 1 of
// archived_at IS NOT NULL.
Result<LeadSource> read_source(const db::Statement& row) {
  return LeadSource{row.column_text(0), row.column_text(1), row.column_optional_text(2), row.column_int64(3) != 0,
                    row.column_int64(4) != 0};
}

// Used for the EXISTS and count queries, which yield exactly one row; only column 0 is read.
Result<std::int64_t> single_integer(db::Statement& query) {
  LP_TRY_STATUS(query.step_row());
  return query.column_int64(0);
}

// NotFound for an unknown id, Conflict `builtin_refusal` for a built-in.
Status check_custom_source(db::Connection& db, const std::string& id, const char* builtin_refusal) {
  bool builtin = false;
  LP_TRY_STATUS(db::read_found(db, kIsBuiltin, {id}, builtin));
  if (builtin) return fail(AppError::conflict(builtin_refusal));
  return {};
}

// Runs a write whose only expected failure is the byte-exact name constraint, which an archived
// source with the same name trips: that is the user's name clash, not a database fault.
Status run_name_write(db::Connection& db, db::Statement& write) {
  auto done = write.run();
  // Example: an archived source named "Events" passes the active-name check for a new "Events",
  // then the insert trips the constraint and is reported as kLeadSourceNameTaken. Any other
  // failure is returned unchanged.
  if (!done && db.last_error_message().contains("UNIQUE")) return fail(AppError::conflict(kLeadSourceNameTaken));
  return done;
}

// The checks and the write of a save, in the caller's transaction; returns the source's id.
Result<std::string> write_source(db::Connection& db, const SaveLeadSourceInput& input, const std::string& name,
                                 std::int64_t now, const Clock& clock) {
  LP_TRY(auto taken, db.prepare(kActiveNameTaken));
  taken.bind(1, name).bind(2, input.id);
  LP_TRY(const std::int64_t clash, single_integer(taken));
  if (clash != 0) return fail(AppError::conflict(kLeadSourceNameTaken));

  if (input.id) {
    LP_TRY_STATUS(check_custom_source(db, *input.id, kBuiltinCannotBeRenamed));
    LP_TRY(auto rename, db.prepare(kRenameSource));
    rename.bind(1, name).bind(2, now).bind(3, *input.id);
    LP_TRY_STATUS(run_name_write(db, rename));
    return *input.id;
  }
  LP_TRY(auto count, db.prepare(kCountActive));
  LP_TRY(const std::int64_t active, single_integer(count));
  // The count runs inside the save's transaction. With 99 active sources the insert makes 100;
  // with 100 the create is refused.
  if (active >= kMaxActiveLeadSources) return fail(AppError::validation(kLeadSourceLimitReached));
  std::string id = new_uuid_v7(clock);
  LP_TRY(auto insert, db.prepare(kInsertSource));
  insert.bind(1, id).bind(2, name).bind(3, now);
  LP_TRY_STATUS(run_name_write(db, insert));
  return id;
}

Result<std::string> commit_save(db::Connection& db, const SaveLeadSourceInput& input, const std::string& name,
                                const Clock& clock) {
  // One time value serves the updated_at columns and the audit row, so they match.
  const std::int64_t now = clock.now_ms();
  LP_TRY(auto tx, db::Transaction::begin(db));
  LP_TRY(std::string id, write_source(db, input, name, now, clock));
  LP_TRY_STATUS(record_collection_audit(db, clock, "lead_source.saved", "lead_source", id, now, "{}"));
  // The commit comes after the audit row, so a write is never committed without it.
  LP_TRY_STATUS(tx.commit());
  return id;
}

Status commit_archive(db::Connection& db, const std::string& id, const Clock& clock) {
  const std::int64_t now = clock.now_ms();
  LP_TRY(auto tx, db::Transaction::begin(db));
  LP_TRY_STATUS(check_custom_source(db, id, kBuiltinCannotBeArchived));
  LP_TRY_STATUS(db::run_bound(db, kArchiveSource, now, id));
  LP_TRY_STATUS(record_collection_audit(db, clock, "lead_source.archived", "lead_source", id, now, "{}"));
  return tx.commit();
}

}  // namespace

Result<std::vector<LeadSource>> list_lead_source_records(db::Connection& db, bool include_archived) {
  LP_TRY(auto query, db.prepare(kListSources));
  query.bind(1, include_archived);
  return db::collect_rows<LeadSource>(query, read_source);
}

Result<LeadSource> load_lead_source(db::Connection& db, const std::string& id) {
  return db::query_found(db, kLoadSource, {id}, read_source);
}

Result<LeadSource> save_lead_source_record(Database& database, const SaveLeadSourceInput& input,
                                           const Clock& clock) {
  // The trimmed name is what is checked, compared and stored: "  Events " is saved as "Events", 6
  // characters.
  const std::string name = trim_text(input.name);
  const std::size_t length = count_code_points(name);
  if (length < 1 || length > kMaxNameLength) return fail(AppError::validation(kLeadSourceNameInvalid));
  // The lock is held only for the write: the sync pass takes it itself, and the reply is read
  // under a fresh lock afterwards.
  LP_TRY(const std::string id, commit_save(*database.lock(), input, name, clock));
  contacts::after_contacts_changed(database);
  // This runs after the write has committed, so an error here is returned although the save is
  // kept.
  return load_lead_source(*database.lock(), id);
}

Status archive_lead_source_record(Database& database, const LeadSourceActionInput& input, const Clock& clock) {
  // No id is checked before the lock; an unknown id surfaces from check_custom_source.
  if (!input.confirmed) return fail(AppError::validation(kArchivalNeedsConfirmation));
  LP_TRY_STATUS(commit_archive(*database.lock(), input.id, clock));
  contacts::after_contacts_changed(database);
  return {};
}

}  // namespace lumapost::collections
