// The command registry: the table rows joined with their bindings, looked up by name
// byte for byte (case-sensitive, no trimming).
//
// Thread-safety: built once on first use (thread-safe static), immutable afterwards.
#pragma once

#include <span>
#include <string_view>

#include "commands/binding.h"
#include "commands/command_spec.h"

namespace lumapost {

struct CommandEntry {
  const CommandSpec* spec;
  const CommandBinding* binding;
};

// The command of that name, or null.
const CommandEntry* find_command(std::string_view name);

// Every feature file's bindings, for the registry and its tests.
std::span<const std::span<const CommandBinding>> command_binding_groups();

}  // namespace lumapost
