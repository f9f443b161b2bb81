/*
 * Validates and normalises a consent entry without the lock. It then writes the record, the
 * contact mirror, any opt-out suppression and the audit row in one transaction, and afterwards
 * runs the sync hook and reads the stored record back. The id and timestamp are fixed before the
 * lock so that the record, the mirror and the audit row share them. The order matters: the lock is
 * released at the end of the commit statement, before after_contacts_changed, which must run
 * without it.
 */
#include "application/consent/recording.h"

#include "application/consent/consent_readers.h"
#include "application/consent/consent_store.h"
#include "application/consent/destination.h"
#include "application/consent/text_limits.h"
#include "application/contacts/contact_audit.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::consent {
namespace {

// Only contacts of the local workspace are mirrored.
static constexpr char kMirrorContactState[] =
    "UPDATE contacts SET consent_state=?1,updated_at=?2 WHERE id=?3 AND workspace_id='local'";

// Both limits count code points, through optional_text_up_to, and must agree with the numbers in
// the kConsentNotesTooLong and kConsentProvenanceTooLong messages.
constexpr std::size_t kMaxNotes = 500;
constexpr std::size_t kMaxProvenance = 160;

// The input after its checks: the destination in international form, texts trimmed.
struct CheckedRecording {
  std::string destination;
  std::optional<std::string> notes;
  std::optional<std::string> provenance;
};

// The first failing check is the error returned. For example, an invalid state combined with an
// over-long note reports only the state. No database access happens here.
Result<CheckedRecording> check_recording(const RecordConsentInput& input) {
  if (!is_consent_state(input.state)) return fail(AppError::validation(kConsentStateInvalid));
  LP_TRY_STATUS(check_consent_source(input.source));
  LP_TRY(std::string destination, normalize_destination(input.destination));
  LP_TRY(auto notes, optional_text_up_to(input.notes, kMaxNotes, kConsentNotesTooLong));
  LP_TRY(auto provenance, optional_text_up_to(input.provenance, kMaxProvenance, kConsentProvenanceTooLong));
  return CheckedRecording{std::move(destination), std::move(notes), std::move(provenance)};
}

Status commit_recording(db::Connection& db, const Clock& clock, const RecordConsentInput& input,
                        const CheckedRecording& checked, std::string_view id, std::int64_t now) {
  LP_TRY(auto tx, db::Transaction::begin(db));
  // The target is checked inside the transaction, so the check and the writes see the same rows.
  LP_TRY_STATUS(check_consent_target(db, input.account_id, input.contact_id, checked.destination));
  LP_TRY_STATUS(insert_consent_record(db, {.id = id,
                                           .contact_id = input.contact_id,
                                           .account_id = input.account_id,
                                           .destination = checked.destination,
                                           .state = input.state,
                                           .source = input.source,
                                           .recorded_at = now,
                                           .notes = checked.notes,
                                           .provenance = checked.provenance}));
  // Every state is mirrored, including "unknown", so recording "unknown" resets the contact's
  // state as well.
  if (input.contact_id) {
    LP_TRY_STATUS(db::run_bound(db, kMirrorContactState, input.state, now, *input.contact_id));
  }
  if (input.state == kStateOptedOut) {
    // The suppression of an opt-out has no audit row of its own: "consent.recorded" covers it.
    LP_TRY_STATUS(upsert_suppression(db, clock, {.account_id = input.account_id,
                                                 .contact_id = input.contact_id,
                                                 .destination = checked.destination,
                                                 .reason = "opt_out",
                                                 .source = input.source,
                                                 .at = now}));
  }
  // The audit row is keyed by the new consent record's id.
  LP_TRY_STATUS(consent_audit(db, clock, "consent.recorded", id, now));
  return tx.commit();
}

}  // namespace

Result<ConsentRecord> record_consent_entry(Database& database, const Clock& clock, const RecordConsentInput& input) {
  LP_TRY(const CheckedRecording checked, check_recording(input));
  const std::int64_t now = clock.now_ms();
  const std::string id = new_uuid_v7(clock);
  // The lock guard is a temporary of this statement, so it is released before the sync pass on the
  // next line.
  LP_TRY_STATUS(commit_recording(*database.lock(), clock, input, checked, id, now));
  // Runs only after a successful commit, since every refusal returns earlier through LP_TRY.
  contacts::after_contacts_changed(database);
  // Reads through `database`, taking its own lock. A read failure here returns an error even
  // though the record is already committed.
  return load_consent_record(database, id);
}

}  // namespace lumapost::consent
