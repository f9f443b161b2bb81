// Argument records of the consent and suppression commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/common/record_table.h"

namespace lumapost {

// `record_consent`.
struct RecordConsentInput {
  std::string account_id;
  // Held as optional, unlike the plain account id and destination strings, so a consent entry need
  // not name a contact.
  std::optional<std::string> contact_id;
  std::string destination;
  std::string state;
  std::string source;
  std::optional<std::string> notes;
  std::optional<std::string> provenance;
};
// The rows are in declared member order. Passing false for ObjectOnly lets the argument arrive as
// an array in that order as well as an object.
LP_RECORD_TABLE(RecordConsentInput, false, field<&RecordConsentInput::account_id>("accountId"),
                field<&RecordConsentInput::contact_id>("contactId"),
                field<&RecordConsentInput::destination>("destination"), field<&RecordConsentInput::state>("state"),
                field<&RecordConsentInput::source>("source"), field<&RecordConsentInput::notes>("notes"),
                field<&RecordConsentInput::provenance>("provenance"))

// `suppress_destination`.
struct SuppressDestinationInput {
  std::string account_id;
  std::optional<std::string> contact_id;
  std::string destination;
  std::string reason;
  std::string source;
};
// Same shape as the consent table without notes and provenance, with the plain reason string
// added.
LP_RECORD_TABLE(SuppressDestinationInput, false, field<&SuppressDestinationInput::account_id>("accountId"),
                field<&SuppressDestinationInput::contact_id>("contactId"),
                field<&SuppressDestinationInput::destination>("destination"),
                field<&SuppressDestinationInput::reason>("reason"),
                field<&SuppressDestinationInput::source>("source"))

// `reverse_suppression`.
struct ReverseSuppressionInput {
  std::string suppression_id;
  std::string note;
  // Starts false, so a record built without decoding counts as unconfirmed.
  bool confirmed = false;
};
// ObjectOnly is false here too, so an array argument lists suppressionId, note and confirmed in
// that order.
LP_RECORD_TABLE(ReverseSuppressionInput, false,
                field<&ReverseSuppressionInput::suppression_id>("suppressionId"),
                field<&ReverseSuppressionInput::note>("note"), field<&ReverseSuppressionInput::confirmed>("confirmed"))

// `save_consent_settings`.
struct SaveConsentSettingsInput {
  std::string unknown_consent_policy;
};
// A one-member record, but it still decodes as a record: an object, or a one-element array because
// ObjectOnly is false.
LP_RECORD_TABLE(SaveConsentSettingsInput, false,
                field<&SaveConsentSettingsInput::unknown_consent_policy>("unknownConsentPolicy"))

// `get_consent_dashboard`: page numbers are unsigned 32-bit, as the dashboard writes them.
struct ConsentDashboardQuery {
  std::uint32_t page = 0;
  std::uint32_t page_size = 0;
  // Kept optional, so an absent value stays distinct from an explicit false.
  std::optional<bool> include_removed;
};
LP_RECORD_TABLE(ConsentDashboardQuery, false, field<&ConsentDashboardQuery::page>("page"),
                field<&ConsentDashboardQuery::page_size>("pageSize"),
                field<&ConsentDashboardQuery::include_removed>("includeRemoved"))

}  // namespace lumapost
