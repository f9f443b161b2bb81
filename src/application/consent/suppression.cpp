/*
 * Adds and lifts suppression entries by hand. Each public function checks its input without the
 * lock, then passes one locked connection to a commit helper that runs every write and one audit
 * row in a single transaction. After the commit it reads the entry back under a fresh lock. An
 * "opt_out" suppression additionally writes an "opted_out" consent record through
 * record_suppression_opt_out, and it sets the named contact's state inside the same transaction.
 */
#include "application/consent/suppression.h"

#include <algorithm>
#include <array>

#include "application/consent/consent_readers.h"
#include "application/consent/consent_store.h"
#include "application/consent/destination.h"
#include "application/contacts/contact_audit.h"
#include "domain/ids.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::consent {
namespace {

// The contact's state is set to the fixed value 'opted_out', not to an input value.
static constexpr char kSetContactOptedOut[] = "UPDATE contacts SET consent_state='opted_out',updated_at=?1 WHERE id=?2";
// Only an active row matches, so an unknown id and an already lifted one both come back as not
// found from read_found.
static constexpr char kActiveReason[] = "SELECT reason FROM suppression_entries WHERE id=?1 AND removed_at IS NULL";
// The IS NULL guard repeats the read's condition, and the single timestamp ?1 serves as both
// removal and update time.
static constexpr char kLiftSuppression[] =
    "UPDATE suppression_entries SET removed_at=?1,updated_at=?1 WHERE id=?2 AND removed_at IS NULL";
// The actor is always recorded as 'local_user'.
static constexpr char kInsertReversal[] =
    "INSERT INTO suppression_reversals(id,suppression_id,previous_reason,note,actor_type,reversed_at) "
    "VALUES(?1,?2,?3,?4,'local_user',?5)";

constexpr std::string_view kOptOut = "opt_out";
constexpr std::array<std::string_view, 3> kReasons = {kOptOut, "do_not_contact", "hard_failure"};
constexpr std::size_t kMaxNote = 500;

// The opt-out in the consent history that an "opt_out" suppression stands for.
Status record_suppression_opt_out(db::Connection& db, const Clock& clock, const SuppressDestinationInput& input,
                                  std::string_view destination, std::int64_t now) {
  // The consent record gets its own id, separate from the suppression entry's id.
  const std::string record_id = new_uuid_v7(clock);
  LP_TRY_STATUS(insert_consent_record(db, {.id = record_id,
                                           .contact_id = input.contact_id,
                                           .account_id = input.account_id,
                                           .destination = destination,
                                           .state = kStateOptedOut,
                                           .source = input.source,
                                           .recorded_at = now,
                                           .notes = std::nullopt,
                                           .provenance = "suppression"}));
  // Without a contact, only the consent record is written.
  if (!input.contact_id) return {};
  return db::run_bound(db, kSetContactOptedOut, now, *input.contact_id);
}

Result<std::string> commit_suppression(db::Connection& db, const Clock& clock, const SuppressDestinationInput& input,
                                       std::string_view destination, std::int64_t now) {
  LP_TRY(auto tx, db::Transaction::begin(db));
  LP_TRY_STATUS(check_consent_target(db, input.account_id, input.contact_id, destination));
  // Any active entry blocks the call, whatever its reason. The conflict returns before upsert,
  // with the transaction uncommitted.
  LP_TRY(const bool active, active_suppression_exists(db, input.account_id, destination));
  if (active) return fail(AppError::conflict(kAlreadySuppressed));
  LP_TRY(std::string id, upsert_suppression(db, clock, {.account_id = input.account_id,
                                                        .contact_id = input.contact_id,
                                                        .destination = destination,
                                                        .reason = input.reason,
                                                        .source = input.source,
                                                        .at = now}));
  // The consent record follows the suppression in the same transaction, so a failure here also
  // undoes the entry.
  if (input.reason == kOptOut) LP_TRY_STATUS(record_suppression_opt_out(db, clock, input, destination, now));
  LP_TRY_STATUS(consent_audit(db, clock, "suppression.created", id, now));
  // The commit is checked before the id is returned, so a failed commit never yields an id.
  LP_TRY_STATUS(tx.commit());
  return id;
}

Status commit_reversal(db::Connection& db, const Clock& clock, const ReverseSuppressionInput& input,
                       std::string_view note, std::int64_t now) {
  LP_TRY(auto tx, db::Transaction::begin(db));
  // The reason is read before the lift so that the reversal row can keep the reason the entry had.
  std::string previous_reason;
  LP_TRY_STATUS(db::read_found(db, kActiveReason, {input.suppression_id}, previous_reason));
  LP_TRY_STATUS(db::run_bound(db, kLiftSuppression, now, input.suppression_id));
  LP_TRY_STATUS(
      db::run_bound(db, kInsertReversal, new_uuid_v7(clock), input.suppression_id, previous_reason, note, now));
  LP_TRY_STATUS(consent_audit(db, clock, "suppression.reversed", input.suppression_id, now));
  return tx.commit();
}

}  // namespace

Result<SuppressionEntry> suppress_destination_entry(Database& database, const Clock& clock,
                                                    const SuppressDestinationInput& input) {
  // The match is exact, so "Opt_Out" or a reason with spaces is refused.
  if (std::ranges::find(kReasons, input.reason) == kReasons.end()) {
    return fail(AppError::validation(kSuppressionReasonInvalid));
  }
  LP_TRY_STATUS(check_consent_source(input.source));
  LP_TRY(const std::string destination, normalize_destination(input.destination));
  const std::int64_t now = clock.now_ms();
  LP_TRY(const std::string id, commit_suppression(*database.lock(), clock, input, destination, now));
  // Only an opt-out with a named contact changes a contact row, so only that case runs the sync
  // pass, after the lock is released.
  if (input.reason == kOptOut && input.contact_id) contacts::after_contacts_changed(database);
  return load_suppression_entry(database, id);
}

Result<SuppressionEntry> reverse_suppression_entry(Database& database, const Clock& clock,
                                                   const ReverseSuppressionInput& input) {
  if (!input.confirmed) return fail(AppError::validation(kReversalNeedsConfirmation));
  // The length is measured after trimming. For example, "  ok " becomes "ok" with length 2, and a
  // note of only white space has length 0 and is refused.
  const std::string note = trim_text(input.note);
  const std::size_t length = count_code_points(note);
  if (length < 1 || length > kMaxNote) return fail(AppError::validation(kReversalNeedsNote));
  const std::int64_t now = clock.now_ms();
  LP_TRY_STATUS(commit_reversal(*database.lock(), clock, input, note, now));
  // Reads the lifted entry back under a fresh lock, so its removed_at is now set.
  return load_suppression_entry(database, input.suppression_id);
}

}  // namespace lumapost::consent
