// Commands of job queue and database health.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"
#include "commands/records/job_records.h"

namespace lumapost {
namespace {

constexpr CommandBinding kBindings[] = {
    unbuilt<JobQuery>("list_jobs"),
    unbuilt<JobControlInput>("control_job"),
    unbuilt("run_integrity_check"),
};

}  // namespace

std::span<const CommandBinding> jobs_command_bindings() { return kBindings; }

}  // namespace lumapost
