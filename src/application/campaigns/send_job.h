// The `campaign_send` job: the one job row a finalised campaign owns for its whole life (every run
// of a recurring campaign re-arms it), its payload, its progress key, the idempotency key of a
// send attempt, and the outcome a run hands back to the queue worker.
//
// Thread-safety: plain functions of their arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "application/background/job_outcome.h"
#include "application/jobs/job_vocabulary.h"
#include "domain/app_error.h"

namespace lumapost::campaigns {

// What one run of a `campaign_send` job returns to the worker, in this order: Completed (no
// recurrence), Rescheduled (next run time, ms), Paused, Failed (code, English message, retryable),
// Cancelled. The worker's own outcome type, so the runner needs no translation.
using CampaignRunOutcome = JobOutcome;

// Job type, priority (50) and attempt limit (5) written when finalisation inserts the job.
inline constexpr job_vocabulary::JobTypeDefaults kCampaignSendJob = [] {
  for (const auto& defaults : job_vocabulary::kJobTypeDefaults) {
    if (defaults.job_type == job_vocabulary::kCampaignSend) return defaults;
  }
  return job_vocabulary::JobTypeDefaults{};
}();
static_assert(kCampaignSendJob.job_type == job_vocabulary::kCampaignSend, "campaign_send needs queue defaults");

// `progress_message_key` the runner's checkpoints write.
inline constexpr std::string_view kProgressMessageKey = "jobs.progress.campaign";

// The job's `payload_json`: {"campaignId":"<id>"}.
[[nodiscard]] std::string campaign_send_payload_json(std::string_view campaign_id);

// The payload's `campaignId`; any other member is ignored. A payload that is not a JSON object
// with a non-empty string `campaignId` fails with a queue error "campaign job payload has no
// campaign id".
[[nodiscard]] Result<std::string> read_campaign_send_payload(std::string_view payload_json);

// `campaign_attempts.idempotency_key`: "campaign:<recipient id>:<attempt number>".
[[nodiscard]] std::string campaign_attempt_idempotency_key(std::string_view recipient_id, std::int64_t attempt_number);

}  // namespace lumapost::campaigns
