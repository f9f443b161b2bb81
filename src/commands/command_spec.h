// CommandSpec: the static facts of one command, generated at build time from manifest.json (command_table.inc):
// name, owning feature, whether it runs on the asynchronous pool, the values injected from the
// shell in parameter order, the argument key and record, and the result record's name.
//
// Thread-safety: immutable after start.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace lumapost {

// Values a wrapper takes from the shell.
enum class Inject : std::uint8_t { kState, kWorker, kApp, kWindow };

struct CommandSpec {
  std::string_view name;
  std::string_view owner;
  bool async;
  std::array<Inject, 3> injected;
  std::uint8_t injected_count;
  std::string_view arg_key;   // empty when the command takes no argument
  std::string_view arg_type;  // the record's name, or "boolean" / "string" for a scalar
  std::string_view result;

  std::span<const Inject> injections() const { return {injected.data(), injected_count}; }
  bool has_argument() const { return !arg_key.empty(); }
};

// Every command in manifest order.
std::span<const CommandSpec> command_specs();

}  // namespace lumapost
