// Argument records of the job-queue commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/records/record_table.h"

namespace lumapost {

// `list_jobs`: absent status and jobType count as null.
struct JobQuery {
  static constexpr std::string_view kRecordName = "JobQuery";
  std::optional<std::string> status;
  std::optional<std::string> job_type;
  std::int64_t page = 0;
  std::int64_t page_size = 0;
};
LP_RECORD_TABLE(JobQuery, false, field<&JobQuery::status>("status"), field<&JobQuery::job_type>("jobType"),
                field<&JobQuery::page>("page"), field<&JobQuery::page_size>("pageSize"))

// `control_job`.
struct JobControlInput {
  static constexpr std::string_view kRecordName = "JobControlInput";
  std::string job_id;
  std::string action;
};
LP_RECORD_TABLE(JobControlInput, false, field<&JobControlInput::job_id>("jobId"),
                field<&JobControlInput::action>("action"))

}  // namespace lumapost
