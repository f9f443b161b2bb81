/*
 * Computes the retry delay as an exponentially growing base plus a jitter that depends on the job.
 */
#include "application/background/retry_backoff.h"

#include <algorithm>

namespace lumapost {

std::int64_t job_retry_backoff_ms(std::string_view job_id, std::int64_t attempt) {
  constexpr std::int64_t kBaseMs = 1'000;
  constexpr std::int64_t kMaxExponent = 8;
  constexpr std::int64_t kCapMs = 300'000;
  // Example: attempt 3 gives exponent 2 and a base of 4,000 ms; attempt 12 is held at exponent 8,
  // which gives 256,000 ms.
  const std::int64_t exponent = attempt <= 1 ? 0 : std::min(attempt - 1, kMaxExponent);
  const std::int64_t base = std::min(kBaseMs << exponent, kCapMs);

  std::uint64_t h = 0;
  for (const char c : job_id) h = h * 31 + static_cast<unsigned char>(c);
  return base + static_cast<std::int64_t>(h % 251);
}

}  // namespace lumapost
