// Result writers of the job-queue commands: `JobRecord`, `JobSummary` and `JobPage`, members in
// the order job_record.h lists, every member present (null for an absent value).
//
// Thread-safety: stateless.
#pragma once

#include "application/jobs/job_record.h"
#include "commands/results/result_writer.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const JobRecord& record);
void write_json(json::JsonWriter& w, const JobSummary& summary);
void write_json(json::JsonWriter& w, const JobPage& page);

}  // namespace lumapost
