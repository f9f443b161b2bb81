// The recovery steps that belong to other features: each puts that feature's interrupted work
// back into a safe state and returns how many records it changed. Each locks the database itself.
//
// Thread-safety: the functions are called on the recovering thread, one after the other.
#pragma once

#include <cstdint>
#include <functional>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;

struct RecoverySteps {
  using Step = std::function<Result<std::uint64_t>(AppState&)>;
  // Non-archived accounts left connecting or reconnecting become disconnected.
  Step reset_interrupted_account_connections;
  // Recipients left 'sending' become 'ambiguous' and are never retried automatically.
  Step recover_interrupted_campaign_sends;
  // Start-up: every running job is interrupted, whatever its lease says.
  Step recover_all_running_jobs;
  // Manual run: only running jobs whose lease has ended or is missing.
  Step recover_interrupted_jobs;
};

// The steps the program runs with.
const RecoverySteps& default_recovery_steps();

}  // namespace lumapost
