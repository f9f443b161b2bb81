// The note command that another group binds: `update_note` sits in the update group's table
// (its manifest owner) while its function lives with the other note commands.
//
// Thread-safety: takes the database lock for the operation only.
#pragma once

#include "commands/command_env.h"
#include "commands/records/timeline_records.h"
#include "commands/results/timeline_results.h"

namespace lumapost {

CommandResult<timeline::Note> update_note(const CommandEnv& env, const UpdateNoteInput& input);

}  // namespace lumapost
