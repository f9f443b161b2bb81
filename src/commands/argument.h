// Command argument decoding: finds the command's one named member in the call's JSON object and
// decodes it into the command's record or scalar, or answers the fault text:
//   invalid args `query` for command `list_jobs`: command list_jobs missing required key query
//
// Thread-safety: stateless.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "infrastructure/json/decode.h"

namespace lumapost {

// The call's body as the channel delivered it.
struct ArgumentBody {
  // Null when the body is raw bytes or nested too deep; decoding an argument may move from it.
  json::Value* value = nullptr;
  bool bytes = false;     // the body was a raw byte payload, not JSON
  std::string_view text;  // the call's JSON text as received, for strict readers
  bool too_deep = false;  // JSON nested deeper than json::kMaxNestingDepth
};

std::string argument_fault(std::string_view command, std::string_view key, std::string_view reason);

// For a command without arguments: the fault text when the body is not a readable JSON object,
//   invalid args for command `database_health`: command database_health expected an argument
//   object but the IPC call used a bytes payload
// (or "... recursion limit exceeded", or "... expected an argument object" for any other JSON
// value); nothing when it is one. Its members are not examined.
std::optional<std::string> argumentless_body_fault(std::string_view command, const ArgumentBody& body);

// Finds the member `key`; null with the fault text in `fault` when it is absent.
json::Value* find_argument(std::string_view command, std::string_view key, const ArgumentBody& body,
                           std::string& fault);

template <typename A>
[[nodiscard]] std::expected<A, std::string> decode_command_argument(std::string_view command, std::string_view key,
                                                                    const ArgumentBody& body) {
  std::string fault;
  json::Value* member = find_argument(command, key, body, fault);
  if (member == nullptr) return std::unexpected(std::move(fault));
  A out{};
  // The argument's tree is not needed after decoding: arguments kept as raw JSON take it over.
  if (auto st = json::decode_owned_value(std::move(*member), out); !st)
    return std::unexpected(argument_fault(command, key, st.error()));
  return out;
}

// The name the command table gives an argument type: "boolean", "string" or the record's name.
template <typename A>
std::string_view argument_type_name() {
  if constexpr (std::is_same_v<A, bool>) {
    return "boolean";
  } else if constexpr (std::is_same_v<A, std::string>) {
    return "string";
  } else if constexpr (requires { record_table(std::type_identity<A>{}); }) {
    return record_table(std::type_identity<A>{}).name;
  } else {
    return A::kRecordName;  // a record without a field table yet: its name is all it declares
  }
}

}  // namespace lumapost
