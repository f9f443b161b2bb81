/*
 * Maps job types to handlers and dispatches each job to the handler matching its type.
 */
#include "application/background/job_handler_registry.h"

namespace lumapost {

void JobHandlerRegistry::set_handler(std::string job_type, JobHandler handler) {
  handlers_[std::move(job_type)] = std::move(handler);
}

JobOutcome JobHandlerRegistry::run(AppState& state, const JobContext& job) const {
  const auto it = handlers_.find(job.job_type);
  // A handler that is registered but empty counts as missing and gives the same non-retryable
  // failure.
  if (it == handlers_.end() || !it->second) {
    return JobOutcome::failed({false, kJobHandlerUnavailableCode, kJobHandlerUnavailableDetail});
  }
  return it->second(state, job);
}

}  // namespace lumapost
