// The channel's replies: what the window and the headless mode both send back.
#include "commands/invoke.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "application/app_state.h"
#include "infrastructure/database/database.h"
#include "fakes/fake_clock.h"
#include "support/named_case.h"

namespace lumapost {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::NamedCase;

const std::string kNotImplemented =
    R"({"code":"INTERNAL_ERROR","messageKey":"errors.internal","retryable":false,"detailSafe":"not implemented"})";
// This fixture's state has no database: a bound command reaches its function and answers this.
const std::string kNoDatabase =
    R"({"code":"INTERNAL_ERROR","messageKey":"errors.internal","retryable":false,"detailSafe":"database is not open"})";

std::string text(const std::string& s) { return "\"" + s + "\""; }

class Invoke : public ::testing::Test {
 protected:
  Invoke() { state_.clock = clock_; }
  InvokeReply call(std::string_view name, std::string_view args) { return invoke_command(context_, name, args); }

  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>();
  AppState state_;
  CommandEnv context_{&state_, nullptr, nullptr, false};
};

struct ReplyCase : NamedCase<ReplyCase> {
  const char* command;
  const char* args;
  InvokeReply::Kind kind;
  std::string json;
};

const ReplyCase kReplies[] = {
    {"UnknownCase", "LIST_JOBS", "{}", InvokeReply::Kind::kDispatchFailure, text("Command LIST_JOBS not found")},
    {"TrailingBlank", "list_jobs ", "{}", InvokeReply::Kind::kDispatchFailure, text("Command list_jobs  not found")},
    {"MissingKey", "list_jobs", "{}", InvokeReply::Kind::kDispatchFailure,
     text("invalid args `query` for command `list_jobs`: command list_jobs missing required key query")},
    {"WrongScalarType", "get_contact", R"({"contactId":7})", InvokeReply::Kind::kDispatchFailure,
     text("invalid args `contactId` for command `get_contact`: invalid type: integer `7`, expected a string")},
    {"PreferencesKeyNotInput", "save_preferences", R"({"input":{}})", InvokeReply::Kind::kDispatchFailure,
     text("invalid args `preferences` for command `save_preferences`: command save_preferences missing required key "
          "preferences")},
    {"NullVersion", "ignore_update_version", R"({"version":null})", InvokeReply::Kind::kDispatchFailure,
     text("invalid args `version` for command `ignore_update_version`: invalid type: null, expected a string")},
    {"BytesPayload", "list_jobs", "\x01\x02", InvokeReply::Kind::kDispatchFailure,
     text("invalid args `query` for command `list_jobs`: command list_jobs expected a value for key query but the IPC "
          "call used a bytes payload")},
    {"UnrelatedMembersIgnored", "list_messaging_accounts", R"({"x":1,"input":"?"})", InvokeReply::Kind::kCommandError,
     kNoDatabase},
    {"NoArgumentRefusesBytes", "run_integrity_check", "not json", InvokeReply::Kind::kDispatchFailure,
     text("invalid args for command `run_integrity_check`: command run_integrity_check expected an argument object "
          "but the IPC call used a bytes payload")},
    {"WorkerMissing", "show_main_window", "{}", InvokeReply::Kind::kDispatchFailure,
     text("state not managed for field `worker` on command `show_main_window`. You must call `.manage()` before "
          "using this command")},
    {"NoWorkerNeeded", "request_app_exit", "{}", InvokeReply::Kind::kCommandError, kNoDatabase},
    {"WindowCheckedFirst", "hide_main_window", "{}", InvokeReply::Kind::kDispatchFailure,
     text("current webview is not a WebviewWindow")},
    {"AsyncDecodesToo", "export_contacts", R"({"input":5})", InvokeReply::Kind::kDispatchFailure,
     text("invalid args `input` for command `export_contacts`: invalid type: integer `5`, expected struct "
          "ExportContactsInput")},
    {"DatabaseHealthWithoutDatabase", "database_health", "{}", InvokeReply::Kind::kCommandError, kNoDatabase},
};

class InvokeReplies : public Invoke, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(InvokeReplies, AnswerExactlyAsTheChannelSendsIt) {
  const ReplyCase& c = GetParam();
  InvokeReply reply = call(c.command, c.args);
  EXPECT_EQ(reply.json, c.json);
  EXPECT_EQ(reply.kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(Table, InvokeReplies, ::testing::ValuesIn(kReplies),
                         CaseName());

// Bodies the channel must refuse however it is reached, each with its exact text.
struct BodyCase {
  const char* test_name;
  const char* command;
  std::string body;
  std::string fault;  // the reason after "invalid args ... : "
};

std::string no_argument(std::string_view command, std::string_view reason) {
  return text("invalid args for command `" + std::string(command) + "`: " + std::string(reason));
}

const std::string kBytes = "command database_health expected an argument object but the IPC call used a bytes payload";
const std::string kNotObject = "command database_health expected an argument object";

const BodyCase kMalformedBodies[] = {
    {"Empty", "database_health", "", kBytes},
    {"OpenBrace", "database_health", "{", kBytes},
    {"TrailingText", "database_health", "{} {}", kBytes},
    {"InvalidUtf8", "database_health", "{\"a\":\"\xff\"}", kBytes},
    {"LoneSurrogate", "database_health", R"({"a":"\ud800"})", kBytes},
    {"RawNul", "database_health", std::string("{\0}", 3), kBytes},
    {"FormEncoded", "database_health", "a=1&b=2", kBytes},
    {"Multipart", "database_health", "--XX\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n{}\r\n--XX--\r\n",
     kBytes},
    {"Array", "database_health", "[]", kNotObject},
    {"Number", "database_health", "5", kNotObject},
    {"Null", "database_health", "null", kNotObject},
    {"String", "database_health", "\"{}\"", kNotObject},
    {"EveryArgumentlessCommand", "request_app_exit", "[1]", "command request_app_exit expected an argument object"},
};

class InvokeMalformedBodies : public Invoke, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(InvokeMalformedBodies, AreRefusedBeforeTheCommandRuns) {
  const BodyCase& c = GetParam();
  InvokeReply reply = call(c.command, c.body);
  EXPECT_EQ(reply.kind, InvokeReply::Kind::kDispatchFailure);
  EXPECT_EQ(reply.json, no_argument(c.command, c.fault));
}

INSTANTIATE_TEST_SUITE_P(Table, InvokeMalformedBodies, ::testing::ValuesIn(kMalformedBodies),
                         [](const auto& info) { return std::string(info.param.test_name); });

TEST_F(Invoke, AnObjectBodyOfAnArgumentlessCommandIsNotExamined) {
  for (const char* body : {"{}", R"({"x":[1,{"y":null}]})", R"({"a":1,"a":2})"}) {
    EXPECT_EQ(call("database_health", body).json, kNoDatabase) << body;
  }
}

// The channel's JSON string of `reason`, quotes and all escaped.
std::string json_text(const std::string& reason) { return nlohmann::json(reason).dump(); }

TEST_F(Invoke, FaultTextsQuoteAShortPrefixOfAHugeValue) {
  const std::string huge(1 << 20, 'x');
  EXPECT_EQ(call("create_contact", R"({"input":")" + huge + R"("})").json,
            json_text("invalid args `input` for command `create_contact`: invalid type: string \"" + std::string(64, 'x') +
                 "\"..., expected struct CreateContactInput"));
  // The cut falls between characters, never inside one.
  std::string accents;
  for (int i = 0; i < 70; ++i) accents += "é";
  std::string expected_prefix;
  for (int i = 0; i < 64; ++i) expected_prefix += "é";
  EXPECT_EQ(call("create_contact", R"({"input":")" + accents + R"("})").json,
            json_text("invalid args `input` for command `create_contact`: invalid type: string \"" + expected_prefix +
                 "\"..., expected struct CreateContactInput"));
  // Exactly 64 characters are quoted whole.
  EXPECT_EQ(call("create_contact", R"({"input":")" + std::string(64, 'y') + R"("})").json,
            json_text("invalid args `input` for command `create_contact`: invalid type: string \"" + std::string(64, 'y') +
                 "\", expected struct CreateContactInput"));
}

// Nesting `levels` arrays deep, with `inner` at the bottom.
std::string nested(std::size_t levels, std::string_view inner = "") {
  return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
}

std::string contact_with_custom_value(const std::string& value) {
  return R"({"input":{"firstName":"A","lastName":"B","displayName":"A B","email":null,"currencyCode":"MYR",)"
         R"("lifetimeValueMinor":0,"consentState":"unknown","customFields":[{"fieldDefinitionId":"x","value":)" +
         value + "}]}}";
}

const std::string kTooDeep = "recursion limit exceeded";

// With a database, so that a call whose argument decodes runs its command for real.
class InvokeWithDatabase : public Invoke {
 protected:
  InvokeWithDatabase() {
    auto db = open_database(":memory:", *clock_);
    if (db) state_.db = std::move(*db);
  }
};

TEST_F(InvokeWithDatabase, NestingOf127LevelsIsReadAndThe128thRefused) {
  struct Case {
    const char* command;
    std::string key;
    std::string body;
    bool refused;
  };
  // The body's own object is the first level.
  const Case cases[] = {
      {"list_audit_events", "query", R"({"query":)" + nested(126) + "}", false},
      {"list_audit_events", "query", R"({"query":)" + nested(127) + "}", true},
      {"list_audit_events", "query", R"({"query":[)" + nested(124, "{}") + "]}", false},
      {"list_audit_events", "query", R"({"query":[)" + nested(124, R"({"a":[]})") + "]}", true},
      // A custom value sits four levels down: body, input, customFields, its element.
      {"create_contact", "input", contact_with_custom_value(nested(123)), false},
      {"create_contact", "input", contact_with_custom_value(nested(124)), true},
      // A member no command reads counts too.
      {"list_audit_events", "query", R"({"unread":)" + nested(127) + R"(,"query":{}})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.body.size()));
    InvokeReply reply = call(c.command, c.body);
    if (c.refused) {
      EXPECT_EQ(reply.json, text("invalid args `" + c.key + "` for command `" + c.command + "`: " + kTooDeep));
    } else {
      EXPECT_EQ(reply.kind, InvokeReply::Kind::kCommandError) << reply.json;
    }
  }
}

// The bodies that overflowed the command thread's stack when a deep value was copied; each must
// now be refused while it is read.
TEST_F(InvokeWithDatabase, DeeplyNestedBodiesThatOnceCrashedAreRefused) {
  struct Case {
    const char* command;
    std::string body;
    std::string reply;
  };
  const std::string deep = nested(300000);
  const std::string objects = [] {
    std::string t;
    for (int i = 0; i < 100000; ++i) t += R"({"a":)";
    t += "1";
    t += std::string(100000, '}');
    return t;
  }();
  const Case cases[] = {
      {"create_contact", contact_with_custom_value(deep),
       text("invalid args `input` for command `create_contact`: " + kTooDeep)},
      {"list_audit_events", R"({"query":)" + deep + "}",
       text("invalid args `query` for command `list_audit_events`: " + kTooDeep)},
      {"save_tag", R"({"input":)" + objects + "}", text("invalid args `input` for command `save_tag`: " + kTooDeep)},
      {"save_preferences", R"({"preferences":{"locale":)" + deep + "}}",
       text("invalid args `preferences` for command `save_preferences`: " + kTooDeep)},
      {"database_health", R"({"x":)" + deep + "}", no_argument("database_health", kTooDeep)},
      // Deep, then broken: the first fault in reading order is the one reported.
      {"list_audit_events", R"({"query":)" + deep.substr(0, 200) + "!",
       text("invalid args `query` for command `list_audit_events`: " + kTooDeep)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(call(c.command, c.body).json, c.reply);
  }
}

TEST_F(Invoke, WithoutStateEveryCommandIsRefusedWithTheRegistrationText) {
  context_.state = nullptr;
  EXPECT_EQ(call("list_jobs", "{}").json,
            text("state not managed for field `state` on command `list_jobs`. You must call `.manage()` before using "
                 "this command"));
  // The two exempt commands skip the gate and meet the same check in their wrapper.
  EXPECT_EQ(call("get_security_status", "{}").kind, InvokeReply::Kind::kDispatchFailure);
}

TEST_F(Invoke, CommandsThatTakeNothingRunWithoutState) {
  context_.state = nullptr;
  EXPECT_EQ(call("contact_sync_status", "{}").kind, InvokeReply::Kind::kDispatchFailure);  // the gate needs state
  context_.state = &state_;
  EXPECT_EQ(call("contact_sync_status", "{}").json, kNotImplemented);
}

}  // namespace
}  // namespace lumapost
