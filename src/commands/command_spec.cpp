/*
 * Keeps every generated command spec in one constant array and hands it out as a read-only span.
 */
#include "commands/command_spec.h"

namespace lumapost {
namespace {

constexpr CommandSpec kSpecs[] = {
#include "commands/command_table.inc"
};

}  // namespace

std::span<const CommandSpec> command_specs() { return kSpecs; }

}  // namespace lumapost
