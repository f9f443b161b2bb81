// Argument records of the job-queue commands: the field tables of the job module's own inputs.
//
// Result writers of the job-queue commands: `JobRecord`, `JobSummary` and `JobPage`, members in
// the order job_record.h lists, every member present (null for an absent value).
//
// Thread-safety: stateless.
#pragma once

#include "application/jobs/job_control.h"
#include "application/jobs/job_record.h"
#include "commands/common/page.h"
#include "commands/common/record_table.h"
#include "commands/common/result_writer.h"

namespace lumapost {

// `list_jobs`: absent status and jobType count as null; page and pageSize are required.
LP_RECORD_TABLE(JobQuery, false, field<&JobQuery::status>("status"), field<&JobQuery::job_type>("jobType"),
                field<&JobQuery::page>("page"), field<&JobQuery::page_size>("pageSize"))

// `control_job`.
LP_RECORD_TABLE(JobControlInput, false, field<&JobControlInput::job_id>("jobId"),
                field<&JobControlInput::action>("action"))

}  // namespace lumapost

namespace lumapost {

void write_json(json::JsonWriter& w, const JobRecord& record);
void write_json(json::JsonWriter& w, const JobSummary& summary);
void write_json(json::JsonWriter& w, const JobPage& page);

}  // namespace lumapost
