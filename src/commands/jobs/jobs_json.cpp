#include "commands/jobs/jobs_json.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const JobRecord& r) {
  w.begin_object()
      .key("id").value(r.id)
      .key("jobType").value(r.job_type)
      .key("status").value(r.status)
      .key("priority").value(r.priority)
      .key("progressCurrent").value(r.progress_current)
      .key("progressTotal").value(r.progress_total)
      .key("progressMessageKey").value(r.progress_message_key)
      .key("scheduledAt").value(r.scheduled_at)
      .key("startedAt").value(r.started_at)
      .key("completedAt").value(r.completed_at)
      .key("attemptCount").value(r.attempt_count)
      .key("maxAttempts").value(r.max_attempts)
      .key("pauseRequested").value(r.pause_requested)
      .key("cancelRequested").value(r.cancel_requested)
      .key("lastErrorCode").value(r.last_error_code)
      .key("lastErrorDetailSafe").value(r.last_error_detail_safe)
      .key("lastErrorRetryable").value(r.last_error_retryable)
      .key("checkpointSequence").value(r.checkpoint_sequence)
      .key("createdAt").value(r.created_at)
      .key("updatedAt").value(r.updated_at)
      .end_object();
}

void write_json(json::JsonWriter& w, const JobSummary& s) {
  w.begin_object()
      .key("active").value(s.active)
      .key("pending").value(s.pending)
      .key("running").value(s.running)
      .key("paused").value(s.paused)
      .key("failed").value(s.failed)
      .key("completed").value(s.completed)
      .end_object();
}

void write_json(json::JsonWriter& w, const JobPage& page) {
  w.begin_object();
  write_page_members(w, page);
  w.key("summary");
  write_json(w, page.summary);
  w.end_object();
}

}  // namespace lumapost
