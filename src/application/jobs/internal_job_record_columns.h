// The twenty columns of a JobRecord, shared by the single read and the list; internal to the jobs
// module. A macro so that each statement stays one compile-time constant.
#pragma once

#include "application/jobs/job_record.h"

#define LP_JOB_RECORD_COLUMNS                                                                         \
  "j.id, j.job_type, j.status, j.priority, j.progress_current, j.progress_total, "                    \
  "j.progress_message_key, j.scheduled_at, j.started_at, j.completed_at, j.attempt_count, "           \
  "j.max_attempts, j.pause_requested, j.cancel_requested, j.last_error_code, "                        \
  "j.last_error_detail_safe, j.last_error_retryable, "                                                \
  "(SELECT coalesce(max(c.sequence), 0) FROM job_checkpoints c WHERE c.job_id = j.id), "              \
  "j.created_at, j.updated_at"

namespace lumapost {
namespace db {
class Statement;
}

// Reads a row selected with LP_JOB_RECORD_COLUMNS.
JobRecord job_record_from_row(const db::Statement& row);

}  // namespace lumapost
