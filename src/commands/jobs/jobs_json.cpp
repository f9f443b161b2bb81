/*
 * Defines the JSON writers declared in jobs_json.h for a job record, the per-status summary counts
 * and a page of jobs, each as a table pairing a record member with the camelCase key it is written
 * under. The key text is what the channel's caller receives, so renaming a key here changes the
 * reply format, while a C++ member can be renamed freely.
 */
#include "commands/jobs/jobs_json.h"

#include "infrastructure/json/field_writer.h"

namespace lumapost {

// The order of the out<> entries sets the order of keys in the written object; a member left out
// of this list is never written.
LP_RECORD_WRITER(JobRecord, out<&R::id>("id"), out<&R::job_type>("jobType"), out<&R::status>("status"),
                 out<&R::priority>("priority"), out<&R::progress_current>("progressCurrent"),
                 out<&R::progress_total>("progressTotal"), out<&R::progress_message_key>("progressMessageKey"),
                 out<&R::scheduled_at>("scheduledAt"), out<&R::started_at>("startedAt"),
                 out<&R::completed_at>("completedAt"), out<&R::attempt_count>("attemptCount"),
                 out<&R::max_attempts>("maxAttempts"), out<&R::pause_requested>("pauseRequested"),
                 out<&R::cancel_requested>("cancelRequested"), out<&R::last_error_code>("lastErrorCode"),
                 out<&R::last_error_detail_safe>("lastErrorDetailSafe"),
                 out<&R::last_error_retryable>("lastErrorRetryable"),
                 out<&R::checkpoint_sequence>("checkpointSequence"), out<&R::created_at>("createdAt"),
                 out<&R::updated_at>("updatedAt"))

LP_RECORD_WRITER(JobSummary, out<&R::active>("active"), out<&R::pending>("pending"), out<&R::running>("running"),
                 out<&R::paused>("paused"), out<&R::failed>("failed"), out<&R::completed>("completed"))

LP_RECORD_WRITER(JobPage, LP_PAGE_ROWS, out<&R::summary>("summary"))

}  // namespace lumapost
