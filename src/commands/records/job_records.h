// Argument records of the job-queue commands: the field tables of the job module's own inputs.
#pragma once

#include "application/jobs/job_control.h"
#include "application/jobs/job_record.h"
#include "commands/records/record_table.h"

namespace lumapost {

// `list_jobs`: absent status and jobType count as null; page and pageSize are required.
LP_RECORD_TABLE(JobQuery, false, field<&JobQuery::status>("status"), field<&JobQuery::job_type>("jobType"),
                field<&JobQuery::page>("page"), field<&JobQuery::page_size>("pageSize"))

// `control_job`.
LP_RECORD_TABLE(JobControlInput, false, field<&JobControlInput::job_id>("jobId"),
                field<&JobControlInput::action>("action"))

}  // namespace lumapost
