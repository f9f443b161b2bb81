// The records of consent and suppression: the operation inputs and the shapes the readers return.
// Plain values, safe to copy between threads.
//
// Members are declared in the order of their JSON names (given beside each); that order is the
// key order of a written record and the element order of an input sent as an array. Texts of the
// inputs are kept exactly as sent: the operations check and normalise them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumapost::consent {

// RecordConsentInput: accountId, contactId (optional), destination, state, source, notes
// (optional), provenance (optional).
struct RecordConsentInput {
  std::string account_id;
  std::optional<std::string> contact_id;
  std::string destination;
  std::string state;
  std::string source;
  std::optional<std::string> notes;
  std::optional<std::string> provenance;
};

// SuppressDestinationInput: accountId, contactId (optional), destination, reason, source.
struct SuppressDestinationInput {
  std::string account_id;
  std::optional<std::string> contact_id;
  std::string destination;
  std::string reason;
  std::string source;
};

// ReverseSuppressionInput: suppressionId, note, confirmed.
struct ReverseSuppressionInput {
  std::string suppression_id;
  std::string note;
  bool confirmed = false;
};

// SaveConsentSettingsInput: unknownConsentPolicy.
struct SaveConsentSettingsInput {
  std::string unknown_consent_policy;
};

// ConsentDashboardQuery: page, pageSize (unsigned 32-bit), includeRemoved (default false).
struct ConsentDashboardQuery {
  std::uint32_t page = 0;
  std::uint32_t page_size = 0;
  bool include_removed = false;
};

// ConsentRecord: id, contactId, contactName, accountId, accountName, normalizedDestination, state,
// source, recordedAt, notes, provenance, actorType. `contact_name` is none when there is no
// contact or it no longer exists; `provenance` is the `detail` of the stored provenance.
struct ConsentRecord {
  std::string id;
  std::optional<std::string> contact_id;
  std::optional<std::string> contact_name;
  std::string account_id;
  std::string account_name;
  std::string normalized_destination;
  std::string state;
  std::string source;
  std::int64_t recorded_at = 0;
  std::optional<std::string> notes;
  std::optional<std::string> provenance;
  std::string actor_type;

  bool operator==(const ConsentRecord&) const = default;
};

// SuppressionEntry: id, contactId, contactName, accountId, accountName, normalizedDestination,
// reason, source, createdAt, updatedAt, removedAt, reversalCount. `updated_at` falls back to
// `created_at` for a row never updated; `removed_at` is none while the entry is active.
struct SuppressionEntry {
  std::string id;
  std::optional<std::string> contact_id;
  std::optional<std::string> contact_name;
  std::string account_id;
  std::string account_name;
  std::string normalized_destination;
  std::string reason;
  std::string source;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::int64_t> removed_at;
  std::int64_t reversal_count = 0;

  bool operator==(const SuppressionEntry&) const = default;
};

// ConsentSettings: unknownConsentPolicy, updatedAt.
struct ConsentSettings {
  std::string unknown_consent_policy;
  std::int64_t updated_at = 0;

  bool operator==(const ConsentSettings&) const = default;
};

// ConsentSummary: unknown, optedIn, optedOut (live contacts by their consent state: archived
// ones count, trashed ones do not), activeSuppressions, optOutSuppressions,
// doNotContactSuppressions, hardFailureSuppressions (active entries of every account).
struct ConsentSummary {
  std::int64_t unknown = 0;
  std::int64_t opted_in = 0;
  std::int64_t opted_out = 0;
  std::int64_t active_suppressions = 0;
  std::int64_t opt_out_suppressions = 0;
  std::int64_t do_not_contact_suppressions = 0;
  std::int64_t hard_failure_suppressions = 0;

  bool operator==(const ConsentSummary&) const = default;
};

// ConsentDashboard: settings, summary, consentRecords, suppressions, totalConsentRecords,
// totalSuppressions, page, pageSize.
struct ConsentDashboard {
  ConsentSettings settings;
  ConsentSummary summary;
  std::vector<ConsentRecord> consent_records;
  std::vector<SuppressionEntry> suppressions;
  std::int64_t total_consent_records = 0;
  std::int64_t total_suppressions = 0;
  std::uint32_t page = 0;
  std::uint32_t page_size = 0;
};

}  // namespace lumapost::consent
