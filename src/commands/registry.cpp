/*
 * Joins each command spec row with the binding of the same name into one table keyed by name,
 * built on the first find_command call and reused afterwards. Bindings are gathered from every
 * feature group. A spec row without a binding is left out, and a binding with no spec row never
 * enters the table.
 */
#include "commands/registry.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "commands/common/command_groups.h"

namespace lumapost {
namespace {

// Transparent hashing lets find take the string_view name without building a std::string key.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Table = std::unordered_map<std::string, CommandEntry, NameHash, std::equal_to<>>;

Table build_table() {
  std::unordered_map<std::string_view, const CommandBinding*> bindings;
  for (auto group : command_binding_groups()) {
    // emplace never overwrites, so if two bindings share a name, the first one met in group order
    // is kept.
    for (const CommandBinding& b : group) bindings.emplace(b.name, &b);
  }
  Table table;
  for (const CommandSpec& spec : command_specs()) {
    auto found = bindings.find(spec.name);
    // A row without a binding is a build mistake that the registry test reports by name;
    // such a command is simply not found rather than crashing the program.
    if (found == bindings.end()) continue;
    table.emplace(std::string(spec.name), CommandEntry{&spec, found->second});
  }
  return table;
}

}  // namespace

std::span<const std::span<const CommandBinding>> command_binding_groups() {
  static const std::array kGroups = {
      core_command_bindings(),         jobs_command_bindings(),       privacy_command_bindings(),
      insights_command_bindings(),     ai_template_command_bindings(), update_command_bindings(),
      contact_sync_command_bindings(), account_command_bindings(),    contact_command_bindings(),
      collection_command_bindings(),   timeline_command_bindings(),   import_command_bindings(),
      consent_command_bindings(),      template_command_bindings(),   campaign_command_bindings(),
      occasion_command_bindings(),     portability_command_bindings(),
  };
  return kGroups;
}

const CommandEntry* find_command(std::string_view name) {
  // Built once, on the first lookup.
  static const Table kTable = build_table();
  auto found = kTable.find(name);
  return found == kTable.end() ? nullptr : &found->second;
}

}  // namespace lumapost
