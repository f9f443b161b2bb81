// The hook through which the campaign runner reports a send that failed for one recipient. Every
// report is logged in messaging_failure_events (once per source event id); a hard-failure code
// also suppresses the destination for the account with reason "hard_failure" and source
// "transport_failure". No consent record is written, no contact changes and no sync pass runs: a
// hard failure is not an opt-out.
//
// Thread-safety: takes `database`'s lock itself; the caller (the worker thread) must not hold it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::consent {

// True for the codes that make the destination itself unusable: exactly "HARD_FAILURE",
// "DESTINATION_NOT_REGISTERED" or "DESTINATION_INVALID" (case counts).
bool is_hard_failure_code(std::string_view failure_code);

// The report of one failed send. `destination` is already in international form and is stored as
// given; `source_event_id` is the failed attempt's id.
struct MessagingFailure {
  std::string_view account_id;
  std::optional<std::string_view> contact_id;
  std::string_view destination;
  std::string_view failure_code;
  std::string_view source_event_id;
};

// Logs the failure (a repeated source event id keeps the first event) and, for a hard code,
// creates, re-activates or overwrites the suppression entry and writes one
// "suppression.hard_failure_created" audit row, all in one transaction. Returns whether the code
// was hard; any database failure rolls everything back and is returned.
[[nodiscard]] Result<bool> record_messaging_failure(Database& database, const Clock& clock,
                                                    const MessagingFailure& failure);

}  // namespace lumapost::consent
