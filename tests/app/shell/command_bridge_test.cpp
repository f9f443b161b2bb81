/*
 * Checks bridge_envelope, which wraps an InvokeReply in a JSON object with an ok flag and a value.
 * Results become ok true with their JSON embedded as is. Command errors and dispatch failures
 * become ok false. A result whose text is not valid JSON, including an empty one, is replaced by a
 * fixed message.
 */
#include "app/shell/command_bridge.h"

#include <gtest/gtest.h>

namespace lumapost {
namespace {

TEST(CommandBridge, EnvelopeResolvesResultsAndRejectsEverythingElse) {
  using Kind = InvokeReply::Kind;
  struct Case {
    InvokeReply reply;
    const char* envelope;
  } cases[] = {
      {{Kind::kResult, R"({"a":1})"}, R"({"ok":true,"value":{"a":1}})"},
      {{Kind::kResult, "null"}, R"({"ok":true,"value":null})"},
      {{Kind::kCommandError, R"({"code":"NOT_FOUND"})"}, R"({"ok":false,"value":{"code":"NOT_FOUND"}})"},
      {{Kind::kDispatchFailure, R"("unknown command")"}, R"({"ok":false,"value":"unknown command"})"},
      // A malformed reply must not break the page's JSON.parse or smuggle text into it.
      {{Kind::kResult, R"({"a":1}}, "x":{)"}, R"({"ok":false,"value":"the command answered with malformed JSON"})"},
      {{Kind::kResult, ""}, R"({"ok":false,"value":"the command answered with malformed JSON"})"},
  };
  // Envelopes are compared as exact strings, so spacing and key order matter.
  for (const Case& c : cases) EXPECT_EQ(bridge_envelope(c.reply), c.envelope) << c.reply.json;
}

}  // namespace
}  // namespace lumapost
