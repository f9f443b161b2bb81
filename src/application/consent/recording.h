// Recording consent: one entry appended to the consent history of an account and destination,
// kept consistent in one transaction with the named contact's consent state and, for an opt-out,
// with the suppression list. An opt-in never lifts a suppression; only a reversal does.
//
// Thread-safety: takes `database`'s lock itself and must be called without it.
#pragma once

#include "application/consent/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::consent {

inline constexpr const char* kConsentStateInvalid = "invalid consent state";
inline constexpr const char* kConsentNotesTooLong = "consent notes is limited to 500 characters";
inline constexpr const char* kConsentProvenanceTooLong = "consent provenance is limited to 160 characters";

// Checks, in order and before any lock: Validation kConsentStateInvalid (the state exactly
// "unknown", "opted_in" or "opted_out"), kConsentSourceInvalid, kDestinationInvalid,
// kConsentNotesTooLong (over 500 characters after trimming), kConsentProvenanceTooLong (over 160).
// Notes and provenance are stored trimmed; blank ones count as absent.
// Then, in one transaction with one "consent.recorded" audit row: NotFound for a missing or
// archived account, Conflict kDestinationNotOwned for a named contact that is trashed or does not
// own the destination; the record; the contact's consent state (every state, when one is named);
// for "opted_out" an active "opt_out" suppression with the record's source. After the commit the
// contact-sync pass runs (its outcome ignored) and the record is read back under a fresh lock.
// A refused call writes nothing and runs no sync pass.
[[nodiscard]] Result<ConsentRecord> record_consent_entry(Database& database, const Clock& clock,
                                                         const RecordConsentInput& input);

}  // namespace lumapost::consent
