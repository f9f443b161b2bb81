// Claiming the next job for the worker: under BEGIN IMMEDIATE the best due pending job is read
// and marked running under a 60,000 ms lease, and its attempt row is opened.
//
// Claim order: priority descending, then scheduled_at (created_at where null) ascending, then
// created_at, then id. Only the types with a handler slot are claimed (never "validation"), only
// due jobs with attempts left and without a pause or cancel request.
//
// Thread-safety: takes the database lock itself; called by the worker thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;
namespace db {
class Connection;
}

inline constexpr std::int64_t kJobLeaseMs = 60'000;

struct ClaimedJob {
  std::string id;
  std::string job_type;
  std::string payload_json;
  std::int64_t attempt_number = 0;  // attempt_count after the claim
  std::int64_t max_attempts = 0;
};

// The first claimable job at `now`, read under the caller's lock (attempt_number not yet raised).
[[nodiscard]] Result<std::optional<ClaimedJob>> read_claim_candidate(db::Connection& connection, std::int64_t now);

// Claims one job for `worker_id` at `now`; nullopt when nothing is claimable. On failure nothing of
// the claim remains.
[[nodiscard]] Result<std::optional<ClaimedJob>> claim_next_job(AppState& state, std::string_view worker_id,
                                                               std::int64_t now);

}  // namespace lumapost
