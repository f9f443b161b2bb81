// Which handler runs which job type, and the calls the worker's tick makes into other features.
//
// Handler contract: a handler runs on the worker thread WITHOUT the database lock, with the state
// and its job's id, type and payload. When it starts its job is running under this worker's
// 60,000 ms lease with an open attempt. It may write the job's progress columns, renew
// `lease_until`, write checkpoints, and should poll the job's pause and cancel requests between
// units of work; it takes the database lock itself for each step. A request still set when it
// returns overrides its outcome.
//
// A type without a registered handler (every type until its feature registers one) fails its job
// on the first attempt, not retryable, with "JOB_HANDLER_UNAVAILABLE".
//
// Thread-safety: build it completely before the worker starts; afterwards it is read only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "application/background/job_outcome.h"
#include "application/notifications/campaign_notifications.h"
#include "domain/app_error.h"

namespace lumapost {

struct AppState;
namespace db {
class Connection;
}

struct JobContext {
  std::string job_id;
  std::string job_type;
  std::string payload_json;
};

using JobHandler = std::function<JobOutcome(AppState& state, const JobContext& job)>;

// The tick's calls into other features. Each unset hook does nothing and succeeds.
struct WorkerHooks {
  // Queues backups of due schedules (an error fails the tick before the claim).
  std::function<Status(AppState&, std::int64_t now)> queue_due_backup_schedules;
  // Lets due occasions create their campaigns (an error fails the tick before the claim).
  std::function<Status(AppState&, std::int64_t now)> run_due_occasions;
  // Raises campaign reminders (an error is ignored).
  std::function<Status(AppState&, std::int64_t now)> scan_scheduled_campaign_reminders;
  // Inside the finishing transaction, under its lock: records the "campaign_failed" notice of a
  // campaign whose job failed for good; the notice when one was newly recorded.
  std::function<Result<std::optional<AppNotification>>(db::Connection&, const std::string& campaign_id,
                                                       std::int64_t now)>
      record_campaign_failed_notification;
  // After the commit, without the lock: delivers the recorded notices.
  std::function<void(AppState&, std::span<const AppNotification>)> deliver_campaign_notifications;
};

inline constexpr char kJobHandlerUnavailableCode[] = "JOB_HANDLER_UNAVAILABLE";
inline constexpr char kJobHandlerUnavailableDetail[] = "This job type does not have an installed executor yet.";

class JobHandlerRegistry {
 public:
  // Registers (or replaces) the handler of a job type (exact comparison).
  void set_handler(std::string job_type, JobHandler handler);
  // Runs the handler of `job.job_type`, or fails the job when there is none.
  JobOutcome run(AppState& state, const JobContext& job) const;

  WorkerHooks hooks;

 private:
  std::map<std::string, JobHandler, std::less<>> handlers_;
};

}  // namespace lumapost
