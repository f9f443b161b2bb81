// Closing one run of a campaign once no recipient is pending: the run's report row with its
// error counts, then the end of the campaign or, when it recurs, its next run over the same
// frozen snapshot, and the run-end notification.
//
// Run status: 'failed' when no recipient is acknowledged and some are failed or ambiguous, else
// 'completed' (so a run where every recipient was excluded, and an empty run, complete).
// Completing the same run again replaces its report row under the same id.
//
// A pause or cancel request on the campaign's job wins over the completion: the request arrived
// while the last recipient was being sent, and completing would leave a stopped job under a
// finished campaign that could never be restarted. Then nothing is written and `stop_request`
// says which; a later resume finds nothing pending and completes the run.
//
// Thread-safety: REQUIRES the database lock held by the caller for the whole call; the
// notification must be delivered after it is released.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "application/notifications/campaign_notifications.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::campaigns {

enum class RunStopRequest { kNone, kPause, kCancel };

struct RunCompletion {
  std::optional<std::int64_t> next_run_at;      // the campaign recurs: the run is Rescheduled
  std::optional<AppNotification> notification;  // newly recorded, to deliver after the commit
  RunStopRequest stop_request = RunStopRequest::kNone;
};

// One IMMEDIATE transaction. Errors (nothing written): NotFound when the campaign is missing or
// cancelled; the recurrence's validation errors; database errors.
[[nodiscard]] Result<RunCompletion> finish_campaign_run(db::Connection& db, const Clock& clock,
                                                        std::string_view campaign_id);

}  // namespace lumapost::campaigns
