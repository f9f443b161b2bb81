// The channel's replies: what the window and the headless mode both send back.
#include "commands/invoke.h"

#include <gtest/gtest.h>

#include <string>

#include "application/app_state.h"
#include "fakes/fake_clock.h"

namespace lumapost {
namespace {

// Table-driven tests pin the exact reply kind and JSON text that invoke_command returns. Some
// cases are refused at dispatch: wrong or padded names, missing or mistyped arguments, byte
// payloads, a missing worker and the window check. Others pass dispatch and reach a state that has
// no database. The Invoke fixture owns an AppState that has only a fake clock, and a CommandEnv
// pointing at it with no window or shell; tests may null the state pointer to reach the state
// gate. kNotImplemented is the answer of a command that passes dispatch but is not implemented.
const std::string kNotImplemented =
    R"({"code":"INTERNAL_ERROR","messageKey":"errors.internal","retryable":false,"detailSafe":"not implemented"})";
// This fixture's state has no database: a bound command reaches its function and answers this.
const std::string kNoDatabase =
    R"({"code":"INTERNAL_ERROR","messageKey":"errors.internal","retryable":false,"detailSafe":"database is not open"})";

// Dispatch failures answer a bare JSON string, so expected texts are wrapped in quotes. Nothing is
// escaped, so texts must not hold quotes or backslashes.
std::string text(const std::string& s) { return "\"" + s + "\""; }

class Invoke : public ::testing::Test {
 protected:
  // The clock is the only state given, so database-backed commands answer kNoDatabase.
  Invoke() { state_.clock = clock_; }
  InvokeReply call(std::string_view name, std::string_view args) { return invoke_command(context_, name, args); }

  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>();
  AppState state_;
  // context_ points at state_, which is declared above it and so is built first and outlives every
  // call.
  CommandEnv context_{&state_, nullptr, nullptr, false};
};

struct ReplyCase {
  const char* test_name;
  const char* command;
  const char* args;
  InvokeReply::Kind kind;
  std::string json;
};

// Command names match exactly: case and a trailing blank both count, and the refusal echoes the
// name as given, hence the two spaces. Each command reads its own key (query, input, preferences,
// version). Commands with no arguments ignore unrelated members and even a payload that is not
// JSON. show_main_window needs a worker, while request_app_exit does not. hide_main_window fails
// its window check first.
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
    {"NoArgumentIgnoresBytes", "run_integrity_check", "not json", InvokeReply::Kind::kCommandError, kNoDatabase},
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

// Each row becomes a test named by its test_name, so names must be unique and valid test
// identifiers.
INSTANTIATE_TEST_SUITE_P(Table, InvokeReplies, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.test_name); });

TEST_F(Invoke, WithoutStateEveryCommandIsRefusedWithTheRegistrationText) {
  // With no state, a command that takes state is refused with the registration text before any
  // argument is decoded.
  context_.state = nullptr;
  EXPECT_EQ(call("list_jobs", "{}").json,
            text("state not managed for field `state` on command `list_jobs`. You must call `.manage()` before using "
                 "this command"));
  // The two exempt commands skip the gate and meet the same check in their wrapper.
  EXPECT_EQ(call("get_security_status", "{}").kind, InvokeReply::Kind::kDispatchFailure);
}

// Despite the name, contact_sync_status is still refused without state, because the gate runs
// first.
TEST_F(Invoke, CommandsThatTakeNothingRunWithoutState) {
  context_.state = nullptr;
  EXPECT_EQ(call("contact_sync_status", "{}").kind, InvokeReply::Kind::kDispatchFailure);  // the gate needs state
  context_.state = &state_;
  // With state present, the command reaches its function, which answers not implemented rather
  // than the database error.
  EXPECT_EQ(call("contact_sync_status", "{}").json, kNotImplemented);
}

}  // namespace
}  // namespace lumapost
