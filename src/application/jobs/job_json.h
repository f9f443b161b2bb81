// JSON forms of the job records, members in the documented order (see job_record.h).
// Thread-safe pure functions.
#pragma once

#include <nlohmann/json.hpp>

#include "application/jobs/job_record.h"

namespace lumapost {

nlohmann::ordered_json job_record_json(const JobRecord& record);
nlohmann::ordered_json job_summary_json(const JobSummary& summary);
nlohmann::ordered_json job_page_json(const JobPage& page);

}  // namespace lumapost
