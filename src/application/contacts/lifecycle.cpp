/*
 * Carries out the contact lifecycle commands. Each public command validates its input, opens an
 * immediate transaction and passes each contact id to move_contact or delete_contact, which first
 * read the contact's three state flags through read_state. A move changes the timestamp columns
 * with one UPDATE chosen by the Target. A delete first asks kept_for_history whether another table
 * still refers to the contact. Each change writes one audit row in the same transaction, and
 * after_contacts_changed runs only after a successful commit that changed at least one contact.
 */
#include "application/contacts/lifecycle.h"

#include <array>
#include <utility>

#include "application/contacts/contact_audit.h"
#include "application/contacts/contact_rows.h"
#include "application/contacts/contact_validation.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::contacts {
namespace {

// The enumerator values index kMoves in move_contact (kActive 0, kArchived 1, kTrash 2), so their
// order must match that array's statements.
enum class Target { kActive, kArchived, kTrash };

// Filled by read_state. A trashed contact may also have archived_at set, because the trash UPDATE
// leaves archived_at as it was.
struct ContactState {
  bool archived = false;
  bool trashed = false;
  bool merged = false;
};

// Reads the flags of a contact in the 'local' workspace. When no row matches it returns an empty
// optional rather than an error, so each caller picks its own NotFound failure.
Result<std::optional<ContactState>> read_state(db::Connection& db, const std::string& id) {
  LP_TRY(auto query, db.prepare("SELECT archived_at IS NOT NULL, deleted_at IS NOT NULL, "
                                "merged_into_contact_id IS NOT NULL FROM contacts "
                                "WHERE id = ?1 AND workspace_id = 'local'"));
  query.bind(1, id);
  LP_TRY(const bool found, query.step());
  if (!found) return std::optional<ContactState>{};
  return ContactState{query.column_int64(0) != 0, query.column_int64(1) != 0, query.column_int64(2) != 0};
}

// Trashed wins over archived. Example: a contact with both archived_at and deleted_at set is in
// kTrash, not in kArchived, and is never active.
bool is_in(const ContactState& s, Target target) {
  switch (target) {
    case Target::kActive: return !s.archived && !s.trashed;
    case Target::kArchived: return s.archived && !s.trashed;
    case Target::kTrash: return s.trashed;
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

// Moves one contact; returns whether it changed. Conflict for a merged contact leaving the trash.
Result<bool> move_contact(db::Connection& db, const std::string& id, Target target, const char* event,
                          const Clock& clock) {
  LP_TRY(const auto state, read_state(db, id));
  if (!state) return fail(AppError::not_found());
  // The already-there check comes before the merged check. A merged contact asked for the state it
  // already has succeeds without a write, and any other move of a merged contact is refused.
  if (is_in(*state, target)) return false;
  if (state->merged) return fail(AppError::conflict(kMergedCannotRestore));
  const std::int64_t now = clock.now_ms();
  // Each statement binds ?1 to the id and ?2 to now. Restore clears both timestamps, archive sets
  // archived_at and clears deleted_at, and trash sets only deleted_at, keeping any archived_at.
  static constexpr std::array<const char*, 3> kMoves = {
      "UPDATE contacts SET archived_at = NULL, deleted_at = NULL, updated_at = ?2 WHERE id = ?1",
      "UPDATE contacts SET archived_at = ?2, deleted_at = NULL, updated_at = ?2 WHERE id = ?1",
      "UPDATE contacts SET deleted_at = ?2, updated_at = ?2 WHERE id = ?1"};
  LP_TRY_STATUS(db::run_bound(db, kMoves[static_cast<std::size_t>(target)], id, now));
  // The audit shares now with updated_at. If it fails, the caller returns before commit, so the
  // move is not committed either.
  LP_TRY_STATUS(record_contact_audit(db, clock, event, "contact", id, now));
  return true;
}

Result<ContactRecord> change_lifecycle(db::Connection& db, const ContactActionInput& input, Target target,
                                       bool needs_confirmation, const char* event, const Clock& clock) {
  // Input checks run before any transaction is opened, so a bad id or a missing confirmation
  // writes nothing.
  LP_TRY_STATUS(check_identifier(input.contact_id));
  if (needs_confirmation && !input.confirmed) return fail(AppError::validation(kConfirmationRequired));
  // Immediate mode puts the state read and its UPDATE under one write transaction.
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY(const bool changed, move_contact(db, input.contact_id, target, event, clock));
  // The record is loaded inside the transaction, so it shows the move just made. An unchanged
  // contact is returned as it stands.
  LP_TRY(auto record, load_contact(db, input.contact_id));
  LP_TRY_STATUS(tx.commit());
  // Listeners are told only after commit. A request for the state a contact already has commits
  // without notifying.
  if (changed) after_contacts_changed();
  return record;
}

// The first reason another record keeps `id`, or nullptr when it may be deleted.
Result<const char*> kept_for_history(db::Connection& db, const std::string& id) {
  // The checks run in this order. A contact with both campaign recipients and deals is reported
  // with kKeptByCampaign.
  static constexpr std::array<std::pair<const char*, const char*>, 4> kChecks = {{
      {"SELECT 1 FROM campaign_recipients WHERE contact_id = ?1 LIMIT 1", kKeptByCampaign},
      {"SELECT 1 FROM contact_merge_history WHERE source_contact_id = ?1 OR target_contact_id = ?1 LIMIT 1",
       kKeptByMerge},
      {"SELECT 1 FROM deals WHERE contact_id = ?1 LIMIT 1", kKeptByDeals},
      {"SELECT 1 FROM inbound_lead_events WHERE contact_id = ?1 LIMIT 1", kKeptByLeadEvents},
  }};
  for (const auto& [sql, detail] : kChecks) {
    LP_TRY(auto query, db.prepare(sql));
    query.bind(1, id);
    LP_TRY(const bool found, query.step());
    // The first table holding a row for this contact decides the detail, and later tables are not
    // queried.
    if (found) return detail;
  }
  return nullptr;
}

// Deletes one contact; returns whether it did. Conflict when it is kept for history.
Result<bool> delete_contact(db::Connection& db, const std::string& id, const char* event, const Clock& clock) {
  // Unlike a move, a delete accepts a contact in any lifecycle state, merged ones included, as
  // long as no history row refers to it.
  LP_TRY(const auto state, read_state(db, id));
  if (!state) return fail(AppError::not_found());
  LP_TRY(const char* kept, kept_for_history(db, id));
  if (kept != nullptr) return fail(AppError::conflict(kept));
  LP_TRY_STATUS(db::run_bound(db, "DELETE FROM contacts WHERE id = ?1", id));
  // The audit is written after the DELETE in the same transaction, so its entity id names a row
  // that no longer exists.
  LP_TRY_STATUS(record_contact_audit(db, clock, event, "contact", id, clock.now_ms()));
  return true;
}

}  // namespace

Result<ContactRecord> archive_contact(db::Connection& db, const ContactActionInput& input, const Clock& clock) {
  return change_lifecycle(db, input, Target::kArchived, true, "contact.archived", clock);
}

Result<ContactRecord> restore_contact(db::Connection& db, const ContactActionInput& input, const Clock& clock) {
  return change_lifecycle(db, input, Target::kActive, false, "contact.restored", clock);
}

Result<ContactRecord> trash_contact(db::Connection& db, const ContactActionInput& input, const Clock& clock) {
  return change_lifecycle(db, input, Target::kTrash, true, "contact.trashed", clock);
}

Status permanently_delete_contact(db::Connection& db, const ContactActionInput& input, const Clock& clock) {
  LP_TRY_STATUS(check_identifier(input.contact_id));
  // Confirmation is needed whatever state the contact is in.
  if (!input.confirmed) return fail(AppError::validation(kConfirmationRequired));
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY_STATUS(delete_contact(db, input.contact_id, "contact.permanently_deleted", clock));
  LP_TRY_STATUS(tx.commit());
  // The notification is unconditional here, because delete_contact either deleted the row or
  // failed before commit.
  after_contacts_changed();
  return {};
}

Result<BulkContactActionResult> bulk_contact_action(db::Connection& db, const BulkContactActionInput& input,
                                                    const Clock& clock) {
  const std::string& action = input.action;
  // The checks run in this order: action, then count, then every id, then confirmation. The first
  // check that fails decides the error.
  if (action != "archive" && action != "restore" && action != "trash" && action != "delete") {
    return fail(AppError::validation("unsupported bulk action"));
  }
  // Example: 501 ids fail here even when all are valid, and 500 pass.
  if (input.contact_ids.size() > 500) return fail(AppError::validation("too many contacts"));
  for (const auto& id : input.contact_ids) LP_TRY_STATUS(check_identifier(id));
  // restore is the only action that runs without confirmation, as in the single-contact commands.
  if (action != "restore" && !input.confirmed) return fail(AppError::validation(kConfirmationRequired));

  // The event string lives past the loop, so each c_str passed down stays valid for every audit
  // write.
  const std::string event = "contact.bulk_" + action;
  // For "delete" the target is never used, and "restore" maps to kActive.
  const Target target = action == "archive" ? Target::kArchived : action == "trash" ? Target::kTrash : Target::kActive;
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  BulkContactActionResult result;
  // Duplicate ids follow the per-contact rules and are not counted twice. A second move finds the
  // contact already in place and returns false, and a second delete finds no row and is skipped as
  // NotFound. An empty list commits an empty transaction and reports 0.
  for (const auto& id : input.contact_ids) {
    auto changed = action == "delete" ? delete_contact(db, id, event.c_str(), clock)
                                      : move_contact(db, id, target, event.c_str(), clock);
    if (!changed) {
      const ErrorKind kind = changed.error().kind();
      // Skipped, not fatal: the rest of the selection still gets the action.
      if (kind == ErrorKind::kNotFound || kind == ErrorKind::kConflict) continue;
      // Any other error returns before commit, so none of this batch's earlier changes are
      // committed.
      return fail(changed.error());
    }
    if (*changed) ++result.affected;
  }
  LP_TRY_STATUS(tx.commit());
  // No notification is sent when every id was skipped or already in place.
  if (result.affected > 0) after_contacts_changed();
  return result;
}

}  // namespace lumapost::contacts
