// The shared steps of every consent operation, each run on the caller's connection inside the
// caller's transaction: the account-and-contact check, the consent-record writer, the suppression
// upsert, the active-suppression test and the audit writer.
//
// A suppression entry exists once per account and destination for all time: it is active while
// `removed_at` is NULL, lifted otherwise, and suppressing again re-activates it under its old id.
//
//   (none) --upsert--> active --reverse--> lifted --upsert--> active (same id)
//                      active --upsert--> active (reason and source replaced, created_at reset)
//
// Thread-safety: the caller holds the database lock for the whole call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::consent {

inline constexpr const char* kDestinationNotOwned = "the destination does not belong to the selected contact";

// NotFound (no detail) unless `account_id` is an account of 'local' that is not archived; then,
// when a contact is named, Conflict kDestinationNotOwned unless that contact is outside the trash
// (archived is fine) and has an identifier whose normalized value equals `destination` byte for
// byte, for this account or for every account.
[[nodiscard]] Status check_consent_target(db::Connection& db, std::string_view account_id,
                                          const std::optional<std::string>& contact_id, std::string_view destination);

// One consent_records row written by the local user: the provenance is stored as
// {"detail":<text or null>}, and no profile or source event is set.
struct NewConsentRecord {
  std::string_view id;
  std::optional<std::string_view> contact_id;
  std::string_view account_id;
  std::string_view destination;
  std::string_view state;
  std::string_view source;
  std::int64_t recorded_at = 0;
  std::optional<std::string_view> notes;
  std::optional<std::string_view> provenance;
};
[[nodiscard]] Status insert_consent_record(db::Connection& db, const NewConsentRecord& record);

// What a suppression upsert writes; `contact_id` none keeps the contact an existing entry names.
struct SuppressionWrite {
  std::string_view account_id;
  std::optional<std::string_view> contact_id;
  std::string_view destination;
  std::string_view reason;
  std::string_view source;
  std::int64_t at = 0;
};

// Creates the entry of the account and destination, or re-activates / overwrites the existing one
// under its id, with `created_at` = `updated_at` = `at`. Returns the entry's id.
[[nodiscard]] Result<std::string> upsert_suppression(db::Connection& db, const Clock& clock,
                                                     const SuppressionWrite& write);

// True when the account has an active suppression of `destination`.
[[nodiscard]] Result<bool> active_suppression_exists(db::Connection& db, std::string_view account_id,
                                                     std::string_view destination);

// The audit row of every consent change: entity type 'consent', the local user, summary '{}'.
[[nodiscard]] Status consent_audit(db::Connection& db, const Clock& clock, std::string_view event_type,
                                   std::string_view entity_id, std::int64_t at);

}  // namespace lumapost::consent
