// `CampaignSummary`: the one shape in which a campaign is reported to the user interface outside
// the composing wizard. Finalisation and the control actions answer with it, the report summary
// embeds it, the campaign list pages through it and the draft save returns it.
//
// JSON form (camelCase members in this order, a null optional written as null, never omitted):
//   {id, accountId, accountName, lastErrorCode, name, status, messageBody, sourceType,
//    scheduledAt, totalRecipients, accepted, failed, excluded, variantMode, variantCount, jobId,
//    createdAt, updatedAt, recurrence: {enabled, interval, unit, monthDay}, nextRestartAt,
//    currentRunNumber}
// Written by commands/campaigns/campaign_summary_json.h.
//
// Thread-safety: plain values. `load_campaign_summary` locks the database itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

// The campaign's recurrence as the draft writes it; `unit` is "day" when none is stored.
struct SummaryRecurrence {
  bool enabled = false;
  std::int64_t interval = 1;
  std::string unit = "day";
  std::optional<std::uint32_t> month_day;  // for the unit "month" only

  bool operator==(const SummaryRecurrence&) const = default;
};

struct CampaignSummary {
  std::string id;
  std::string account_id;
  std::string account_name;  // the account's display name, archived or not
  // Code of the recipient that finished last (by final check, else snapshot time, then greater
  // id) among those with one; null when none has a code.
  std::optional<std::string> last_error_code;
  std::string name;
  std::string status;  // a campaign status of campaign_status.h
  std::string message_body;
  std::optional<std::string> source_type;  // of the newest recipient source row
  std::optional<std::int64_t> scheduled_at;
  std::int64_t total_recipients = 0;  // every snapshot row, send-time exclusions included
  std::int64_t accepted = 0;          // acknowledged
  std::int64_t failed = 0;            // failed or ambiguous
  std::int64_t excluded = 0;          // snapshot exclusions, not send-time ones
  std::string variant_mode;
  std::int64_t variant_count = 0;
  std::optional<std::string> job_id;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  SummaryRecurrence recurrence;
  std::optional<std::int64_t> next_restart_at;
  std::int64_t current_run_number = 1;

  bool operator==(const CampaignSummary&) const = default;
};

// The summary of campaign `campaign_id` (used exactly as given) in workspace 'local'. NotFound,
// with no detail, when there is no such campaign or it is archived; campaigns of occasion runs
// are returned like any other. Database failures, a stored value that does not fit its field
// included, come back as their database kind. Reads without a transaction and writes nothing.
// REQUIRES: the calling thread does not hold `state.db`'s lock (it is taken and released here,
// so a caller that has just committed sees its own change).
[[nodiscard]] Result<CampaignSummary> load_campaign_summary(AppState& state, const std::string& campaign_id);

}  // namespace lumapost::campaigns
