/*
 * Builds the camelCase JSON of a job record, the status counts and a list page with
 * nlohmann::ordered_json, so members come out in insertion order.
 */
#include "application/jobs/job_json.h"

namespace lumapost {
namespace {

// Writes an explicit null instead of omitting the member, so every record carries the same twenty
// keys.
template <typename T>
nlohmann::ordered_json or_null(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json job_record_json(const JobRecord& r) {
  nlohmann::ordered_json j;
  j["id"] = r.id;
  j["jobType"] = r.job_type;
  j["status"] = r.status;
  j["priority"] = r.priority;
  j["progressCurrent"] = r.progress_current;
  j["progressTotal"] = r.progress_total;
  j["progressMessageKey"] = or_null(r.progress_message_key);
  j["scheduledAt"] = or_null(r.scheduled_at);
  j["startedAt"] = or_null(r.started_at);
  j["completedAt"] = or_null(r.completed_at);
  j["attemptCount"] = r.attempt_count;
  j["maxAttempts"] = r.max_attempts;
  j["pauseRequested"] = r.pause_requested;
  j["cancelRequested"] = r.cancel_requested;
  j["lastErrorCode"] = or_null(r.last_error_code);
  j["lastErrorDetailSafe"] = or_null(r.last_error_detail_safe);
  // Null when the column is null, otherwise true or false rather than 0 or 1.
  j["lastErrorRetryable"] = or_null(r.last_error_retryable);
  j["checkpointSequence"] = r.checkpoint_sequence;
  j["createdAt"] = r.created_at;
  j["updatedAt"] = r.updated_at;
  return j;
}

nlohmann::ordered_json job_summary_json(const JobSummary& s) {
  nlohmann::ordered_json j;
  j["active"] = s.active;
  j["pending"] = s.pending;
  j["running"] = s.running;
  j["paused"] = s.paused;
  j["failed"] = s.failed;
  j["completed"] = s.completed;
  return j;
}

nlohmann::ordered_json job_page_json(const JobPage& page) {
  // Starts as an explicit array so an empty page serializes as [] rather than null.
  nlohmann::ordered_json data = nlohmann::ordered_json::array();
  for (const auto& record : page.data) data.push_back(job_record_json(record));
  nlohmann::ordered_json j;
  j["data"] = std::move(data);
  j["total"] = page.total;
  j["page"] = page.page;
  j["pageSize"] = page.page_size;
  j["summary"] = job_summary_json(page.summary);
  return j;
}

}  // namespace lumapost
