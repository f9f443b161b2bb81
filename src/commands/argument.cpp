/*
 * Builds the fault texts of argument decoding and finds a command's named member in the call's
 * body.
 */
#include "commands/argument.h"

namespace lumapost {

std::string argument_fault(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

json::Value* find_argument(std::string_view command, std::string_view key, const ArgumentBody& body,
                           std::string& fault) {
  std::string k(key);
  std::string c(command);
  // Checks run in this order: nesting too deep, then a bytes payload, then the member lookup. A
  // body that is not an object and an object without the key both get the "missing required key"
  // text.
  if (body.too_deep) {
    fault = argument_fault(command, key, json::kRecursionLimitExceeded);
    return nullptr;
  }
  if (body.bytes) {
    fault = argument_fault(command, key,
                           "command " + c + " expected a value for key " + k + " but the IPC call used a bytes payload");
    return nullptr;
  }
  if (body.value != nullptr && body.value->is_object()) {
    auto member = body.value->find(k);
    if (member != body.value->end()) return &*member;
  }
  fault = argument_fault(command, key, "command " + c + " missing required key " + k);
  return nullptr;
}

}  // namespace lumapost

namespace lumapost {

std::optional<std::string> argumentless_body_fault(std::string_view command, const ArgumentBody& body) {
  // Any JSON object passes, whatever its members. Otherwise the text ends with the recursion
  // message, or with "expected an argument object", plus the bytes suffix when the body was bytes.
  if (body.value != nullptr && body.value->is_object()) return std::nullopt;
  std::string text = "invalid args for command `";
  text.append(command).append("`: ");
  if (body.too_deep) return text.append(json::kRecursionLimitExceeded);
  text.append("command ").append(command).append(" expected an argument object");
  if (body.bytes) text += " but the IPC call used a bytes payload";
  return text;
}

}  // namespace lumapost
