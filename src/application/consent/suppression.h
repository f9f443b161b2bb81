// Keeping the suppression list by hand: suppressing a destination of an account with a reason
// and a source, and lifting an active suppression with a confirmation and a note. A suppression
// of reason "opt_out" is also an opt-out in the consent history; a reversal touches neither the
// history nor the contact.
//
// Thread-safety: both take `database`'s lock themselves and must be called without it.
#pragma once

#include "application/consent/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::consent {

inline constexpr const char* kSuppressionReasonInvalid = "invalid suppression reason";
inline constexpr const char* kAlreadySuppressed = "the destination is already suppressed";
inline constexpr const char* kReversalNeedsConfirmation = "suppression reversal requires confirmation";
inline constexpr const char* kReversalNeedsNote = "suppression reversal requires a note up to 500 characters";

// Checks, in order and before any lock: Validation kSuppressionReasonInvalid (exactly "opt_out",
// "do_not_contact" or "hard_failure"), kConsentSourceInvalid, kDestinationInvalid. Then in one
// transaction with one "suppression.created" audit row: NotFound for a missing or archived account,
// Conflict kDestinationNotOwned, Conflict kAlreadySuppressed for an active entry of any reason
// (never overwritten here); the entry, created or re-activated under its old id. An "opt_out" also
// appends an "opted_out" consent record (the suppression's source, provenance "suppression") and
// sets the named contact's state, and only that case with a contact runs the contact-sync pass.
// The entry is read back under a fresh lock.
[[nodiscard]] Result<SuppressionEntry> suppress_destination_entry(Database& database, const Clock& clock,
                                                                  const SuppressDestinationInput& input);

// Checks, in order and before any lock: Validation kReversalNeedsConfirmation, kReversalNeedsNote
// (1 to 500 characters after trimming). Then in one transaction with one "suppression.reversed"
// audit row: NotFound for an unknown or already lifted entry; the entry lifted, and a
// suppression_reversals row keeping the reason it had and the trimmed note. No sync pass runs.
[[nodiscard]] Result<SuppressionEntry> reverse_suppression_entry(Database& database, const Clock& clock,
                                                                 const ReverseSuppressionInput& input);

}  // namespace lumapost::consent
