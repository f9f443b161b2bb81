// What the command tests compare replies against: the error envelope as the channel writes it,
// and the result of a call that must succeed, read back with its keys in the order written.
//
//   EXPECT_EQ(call("get_note", args).json, validation_error("invalid note id"));
//   const ordered_json note = result_of(call("create_note", args), "create_note");
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "commands/invoke.h"

namespace lumapost::testing {

// The error envelope of `code` and `message_key`; an empty `detail` is written as null. The detail
// is a constant of the test, written without escaping.
inline std::string error_reply(std::string_view code, std::string_view message_key, std::string_view detail,
                               bool retryable = false) {
  return R"({"code":")" + std::string(code) + R"(","messageKey":")" + std::string(message_key) +
         R"(","retryable":)" + (retryable ? "true" : "false") + R"(,"detailSafe":)" +
         (detail.empty() ? std::string("null") : "\"" + std::string(detail) + "\"") + "}";
}

inline std::string validation_error(std::string_view detail) {
  return error_reply("VALIDATION_ERROR", "errors.validation", detail);
}

// The dispatch failure of an argument that does not decode, as a JSON string.
inline std::string args_fault(std::string_view key, std::string_view command, std::string_view reason) {
  return "\"invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason) + "\"";
}

inline constexpr char kNotFoundReply[] =
    R"({"code":"NOT_FOUND","messageKey":"errors.notFound","retryable":false,"detailSafe":null})";

// The result of `reply`, which must be a result; otherwise the test fails naming `call` and the
// reply, and the value is a JSON discarded value.
inline nlohmann::ordered_json result_of(const InvokeReply& reply, std::string_view call) {
  EXPECT_EQ(reply.kind, InvokeReply::Kind::kResult) << call << ": " << reply.json;
  return nlohmann::ordered_json::parse(reply.json, nullptr, false);
}

}  // namespace lumapost::testing
