// Daily occasion runs: on every worker tick the due scan turns each active rule whose send
// instant has come into one run for the rule's local date, either recorded as missed or
// prepared: the day's contacts are selected and the eligible ones handed to one campaign per
// template language, and the rule's next_run_at moves to the following send instant.
//
// No step runs in a transaction; every statement commits by itself. Repeated attempts are made
// safe by keys instead: one run per rule and local date (INSERT OR IGNORE, then the id read
// back) and one campaign per run and language. A preparation that stops half-way (an error, the
// program ending) is repeated whole on a later tick while next_run_at has not moved, and reuses
// what the first attempt left.
//
// Run states written here:
//
//   (no row) --prepare--> preparing --queued_count > 0--> queued   (closed later by the history)
//                                   --queued_count = 0--> completed
//                                   --preparation fails--> failed  "OCCASION_PREPARE_FAILED"
//   (no row) --missed--> skipped "MISSED_LOCAL_SCHEDULE"
//
// A rule whose schedule has no send instant left after a run (the last date within endsOn) is
// paused with no next_run_at; its run is closed as usual, without an error code.
//
// Thread-safety: worker thread only (two preparations never overlap). Takes `state.db`'s lock
// itself for single statements or short groups of them, never across the creation of a campaign.
// REQUIRES: the calling thread does not hold it.
#pragma once

#include <cstdint>
#include <string>

#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::occasions {

// At most this many rules are prepared per tick, so a backlog drains over several ticks.
inline constexpr std::int64_t kDueRulesPerTick = 10;
// A run late by up to this much is prepared under either missed-run policy.
inline constexpr std::int64_t kOccasionOnTimeMs = 60'000;

// Whether a run `lateness_ms` late is missed under `missed_run_policy` ("skip" or "catch_up")
// and a catch-up window of `catch_up_hours` (clamped to the 64-bit range): later than
// kOccasionOnTimeMs and, under "catch_up", later than the window too (exactly the window still
// prepares).
bool is_missed_occasion_run(std::int64_t lateness_ms, const std::string& missed_run_policy,
                            std::int64_t catch_up_hours);

// Prepares (or records as missed) the run of rule `rule_id` for now: the scheduled instant is
// the rule's next_run_at (now when it has none), the run date its local date in the rule's zone.
// Answers the first error of its steps; what was written before it stays.
[[nodiscard]] Status prepare_occasion_run(AppState& state, const std::string& rule_id, std::int64_t now);

// The due scan of one tick: the first kDueRulesPerTick active, unarchived rules of 'local' whose
// next_run_at is at or before now, in next_run_at and id order, each prepared in turn. A failed
// preparation is absorbed: every 'preparing' run of its rule becomes 'failed' with
// "OCCASION_PREPARE_FAILED" and the rule is paused with no next_run_at. Answers the number of due
// rules found; fails only when the due query, or recording a failed preparation, fails (the
// remaining rules then wait for the next tick).
[[nodiscard]] Result<std::int64_t> run_due_occasions(AppState& state, std::int64_t now);

}  // namespace lumapost::occasions
