// The delay before a failed job's next attempt. Thread-safe pure function.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumapost {

// 1,000 ms for attempt 1 (or less), doubling per attempt up to 256,000 ms from attempt 9, plus a
// jitter of 0 to 250 ms fixed by the job id (h = h * 31 + byte over its bytes, mod 2^64; h mod 251)
// so that jobs failing together spread their retries. `attempt` is the number that just failed.
std::int64_t job_retry_backoff_ms(std::string_view job_id, std::int64_t attempt);

}  // namespace lumapost
