// The account commands through the channel's entry point: decoding of their argument records,
// the exact replies, and the failures of the operations as the channel answers them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "application/accounts/account_fixture.h"
#include "commands/invoke.h"
#include "support/command_replies.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

using Kind = InvokeReply::Kind;
using nlohmann::ordered_json;

// Runs the account commands through invoke_command with this fixture's command environment and
// compares the JSON replies as exact text.
class AccountCommands : public AccountsTest {
 protected:
  // Takes the arguments as raw JSON text, so tests can send malformed records, array forms or
  // wrong types.
  InvokeReply call(std::string_view name, const std::string& args) { return invoke_command(context_, name, args); }
  // Dumps the arguments, sends them and unwraps the reply with result_of under the command's name.
  ordered_json ok(std::string_view name, const ordered_json& args) { return result_of(call(name, args.dump()), name); }
  // The display name has padding on both sides; the reply in the first test shows it trimmed to
  // "Shop line".
  ordered_json meta_args(const std::string& phone = kPhoneId) {
    return {{"input",
             {{"displayName", "  Shop line "}, {"wabaId", kWaba}, {"phoneNumberId", phone}, {"accessToken", kToken}}}};
  }
  // Creates a scripted account through the command and returns its id; the limit test uses it to
  // fill up the accounts.
  std::string scripted_via_command() {
    return ok("create_messaging_account", {{"input", {{"displayName", "Line"}, {"transportType", "scripted"}}}})["id"];
  }

  CommandEnv context_{&state_, nullptr, nullptr, false};
};

TEST_F(AccountCommands, MetaRegistrationAnswersTheConnectedAccount) {
  graph_lists(kPhoneId);
  ordered_json args = meta_args();
  // The Graph version is the operation's to set; a caller's is ignored like any unknown key.
  args["input"]["graphApiVersion"] = "v1.0";
  const InvokeReply reply = call("create_meta_cloud_account", args.dump());
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const std::string id = ordered_json::parse(reply.json)["id"];
  // Matched as exact text, so key order, the trimmed name and lastConnectedAt equal to the fake
  // clock's time are all fixed. The metaCloud object holds the WABA ID, phone-number ID and
  // version, and no access token.
  EXPECT_EQ(reply.json,
            R"({"id":")" + id + R"(","displayName":"Shop line","transportType":"meta_cloud",)"
            R"("identityDisplay":"Acme Shop )" "\u00B7" R"( +60 12-345 6789","connectionState":"connected",)"
            R"("lastConnectedAt":)" + std::to_string(clock_->now_ms()) +
            R"(,"lastErrorCode":null,"adapterAvailable":true,"capabilities":{"supportsText":true,)"
            R"("supportsImages":true,"supportsVideo":true,"supportsDocuments":true,"supportsVoice":true,)"
            R"("supportsGroupMessages":false,"supportsBackgroundReceive":false,"supportsReadActions":false,)"
            R"("supportsProfileLookup":false},"metaCloud":{"wabaId":"102030405060","phoneNumberId":"998877665544",)"
            R"("graphApiVersion":"v24.0"}})");
  // The list holds exactly the one account, with the same fields as the creation reply.
  EXPECT_EQ(ok("list_messaging_accounts", ordered_json::object()), ordered_json::parse("[" + reply.json + "]"));
}

TEST_F(AccountCommands, GraphAuthenticationFailureLeavesNoAccountAndNoSecret) {
  // The phone-number listing of this WABA answers with an HTTP 401 Graph error.
  server_.reply(std::string("/v24.0/") + kWaba + "/phone_numbers", FakeGraphServer::graph_error(401, 190));
  const InvokeReply reply = call("create_meta_cloud_account", meta_args().dump());
  EXPECT_EQ(reply.kind, Kind::kCommandError);
  EXPECT_EQ(reply.json, error_reply("AUTHENTICATION_REQUIRED", "errors.authenticationRequired",
                                    "Meta rejected the token or its WhatsApp permissions", true));
  // On the rejected token, the secure store holds no entries, and no account row exists.
  EXPECT_TRUE(store_->entries().empty());
  EXPECT_EQ(count("SELECT count(*) FROM messaging_accounts"), 0);
  EXPECT_EQ(ok("list_messaging_accounts", ordered_json::object()), ordered_json::array());
}

TEST_F(AccountCommands, AnUnreachableSecureStoreIsNamedAndNothingIsWritten) {
  graph_lists(kPhoneId);
  // The secure store fails; the reply names it in the detail under the TRANSPORT_UNAVAILABLE code.
  store_->set_failing(true);
  const InvokeReply reply = call("create_meta_cloud_account", meta_args().dump());
  EXPECT_EQ(reply.kind, Kind::kCommandError);
  EXPECT_EQ(reply.json,
            error_reply("TRANSPORT_UNAVAILABLE", "errors.transportUnavailable", "SECURE_STORE_UNAVAILABLE", true));
  EXPECT_EQ(ok("list_messaging_accounts", ordered_json::object()), ordered_json::array());
  // No audit row either, besides no account.
  EXPECT_EQ(count("SELECT count(*) FROM audit_events"), 0);
}

TEST_F(AccountCommands, RegistrationConflictsAndTheLimit) {
  graph_lists(kPhoneId);
  ok("create_meta_cloud_account", meta_args());
  // The second registration of the same phone-number ID is a conflict while only one account
  // exists, so it is not the limit that refuses it.
  const InvokeReply twice = call("create_meta_cloud_account", meta_args().dump());
  EXPECT_EQ(twice.kind, Kind::kCommandError);
  EXPECT_EQ(twice.json, error_reply("CONFLICT", "errors.conflict", "this Meta phone-number ID is already connected"));
  // 1 Meta account plus 19 scripted ones reach 20.
  for (int i = 0; i < 19; ++i) scripted_via_command();
  const std::string limit = error_reply("CONFLICT", "errors.conflict", "the local account limit has been reached");
  // At 20, both a new phone-number ID and a scripted account are refused with the limit message,
  // and the count stays 20.
  EXPECT_EQ(call("create_meta_cloud_account", meta_args("112233445566").dump()).json, limit);
  EXPECT_EQ(call("create_messaging_account", R"({"input":{"displayName":"x","transportType":"scripted"}})").json, limit);
  EXPECT_EQ(count("SELECT count(*) FROM messaging_accounts"), 20);
}

TEST_F(AccountCommands, TransitionsAnswerTheAccountAndRemovalAnswersNull) {
  const std::string id = scripted_via_command();
  const std::string action = R"({"input":{"accountId":")" + id + R"("}})";
  EXPECT_EQ(ok("connect_messaging_account", ordered_json::parse(action))["connectionState"], "connected");
  // An account that is already connected cannot be connected again.
  EXPECT_EQ(call("connect_messaging_account", action).json,
            error_reply("CONFLICT", "errors.conflict", "account cannot transition from connected"));
  // The outcome the scripted adapter is to return for the next transition; the reconnect's outcome
  // also carries an identity text.
  scripted_->next = ConnectionOutcome{"disconnected", std::nullopt};
  EXPECT_EQ(ok("disconnect_messaging_account", ordered_json::parse(action))["connectionState"], "disconnected");
  scripted_->next = ConnectionOutcome{"connected", "Scripted \u00B7 1"};
  EXPECT_EQ(ok("reconnect_messaging_account", ordered_json::parse(action))["connectionState"], "connected");

  const ordered_json diagnostics = ok("messaging_account_diagnostics", ordered_json::parse(action));
  std::vector<std::string> keys;
  // items() keeps the reply's key order, so the check fixes both the key names and their order.
  for (const auto& [key, value] : diagnostics.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"account", "adapter", "recentEvents"}));
  EXPECT_EQ(diagnostics["adapter"].dump(), R"({"adapterAvailable":true,"status":"ready","detailCode":null})");
  // Only the first recent event is checked: connected, with no error, at the fake clock's time.
  EXPECT_EQ(diagnostics["recentEvents"][0].dump(), R"({"state":"connected","errorCode":null,"occurredAt":)" +
                                                       std::to_string(clock_->now_ms()) + "}");

  // Removal refuses confirmed:false as a validation error, before anything is removed.
  EXPECT_EQ(call("remove_messaging_account", R"({"input":{"accountId":")" + id + R"(","confirmed":false}})").json,
            error_reply("VALIDATION_ERROR", "errors.validation", "account removal requires confirmation"));
  // The array form of the record: the id and the confirmation in declared order.
  const InvokeReply removed = call("remove_messaging_account", R"({"input":[")" + id + R"(",true]})");
  EXPECT_EQ(removed.kind, Kind::kResult);
  // A successful removal answers JSON null, and the list is empty afterwards.
  EXPECT_EQ(removed.json, "null");
  EXPECT_EQ(ok("list_messaging_accounts", ordered_json::object()), ordered_json::array());
}

// The first value in each case is its name, which CaseName uses to name the instance; args is the
// raw JSON text and reply the exact expected text.
struct DecodeCase : NamedCase<DecodeCase> {
  const char* command;
  const char* args;
  std::string reply;
};

class AccountCommandDecoding : public AccountCommands, public ::testing::WithParamInterface<DecodeCase> {};

// Each of these fails before the operation runs: nothing is written and Graph is never asked.
TEST_P(AccountCommandDecoding, RefusesTheCallBeforeTheOperation) {
  const auto& c = GetParam();
  const InvokeReply reply = call(c.command, c.args);
  // Decoding failures come back as dispatch failures, a different kind from the command errors
  // above.
  EXPECT_EQ(reply.kind, Kind::kDispatchFailure);
  EXPECT_EQ(reply.json, c.reply);
  // The token text some cases send must not be echoed; the RecordAsText case shows the offending
  // string replaced by [redacted].
  EXPECT_EQ(reply.json.find("EAAG"), std::string::npos);
  EXPECT_EQ(count("SELECT count(*) FROM messaging_accounts"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'account_context.changed'"), 0);
  EXPECT_EQ(server_.request_count(), 0u);
}

// Argument records are strict: a key in another case counts as missing, a string is not taken for
// a boolean or a number for a string, and the array form must hold every field. NoInput, with no
// record at all, has its own message; the rest are built by args_fault from the key, the command
// and the detail.
INSTANTIATE_TEST_SUITE_P(
    Table, AccountCommandDecoding,
    ::testing::Values(
        DecodeCase{"NoInput", "connect_messaging_account", "{}",
                   "\"invalid args `input` for command `connect_messaging_account`: command "
                   "connect_messaging_account missing required key input\""},
        DecodeCase{"KeyInAnotherCase", "connect_messaging_account", R"({"input":{"accountID":"a"}})",
                   args_fault("input", "connect_messaging_account", "missing field `accountId`")},
        DecodeCase{"ConfirmedAbsent", "remove_messaging_account", R"({"input":{"accountId":"a"}})",
                   args_fault("input", "remove_messaging_account", "missing field `confirmed`")},
        DecodeCase{"ConfirmedAsText", "remove_messaging_account", R"({"input":{"accountId":"a","confirmed":"true"}})",
                   args_fault("input", "remove_messaging_account",
                              "invalid type: string \\\"true\\\", expected a boolean")},
        DecodeCase{"ArrayWithoutConfirmation", "remove_messaging_account", R"({"input":["a"]})",
                   args_fault("input", "remove_messaging_account",
                              "invalid length 1, expected struct RemoveMessagingAccountInput with 2 elements")},
        DecodeCase{"TokenMissing", "create_meta_cloud_account",
                   R"({"input":{"displayName":"n","wabaId":"12345","phoneNumberId":"12345"}})",
                   args_fault("input", "create_meta_cloud_account", "missing field `accessToken`")},
        DecodeCase{"TokenOfAnotherType", "create_meta_cloud_account",
                   R"({"input":{"displayName":"n","wabaId":"12345","phoneNumberId":"12345","accessToken":["EAAGsecret"]}})",
                   args_fault("input", "create_meta_cloud_account", "invalid type: sequence, expected a string")},
        DecodeCase{"RecordAsText", "create_meta_cloud_account", R"({"input":"EAAGsecret"})",
                   args_fault("input", "create_meta_cloud_account",
                              "invalid type: string \\\"[redacted]\\\", expected struct CreateMetaCloudAccountInput")},
        DecodeCase{"ScopeMissing", "save_account_context", R"({"input":{"activeAccountId":null}})",
                   args_fault("input", "save_account_context", "missing field `accountScope`")},
        DecodeCase{"ActiveIdAsNumber", "save_account_context", R"({"input":{"activeAccountId":7,"accountScope":"all"}})",
                   args_fault("input", "save_account_context", "invalid type: integer `7`, expected a string")}),
    CaseName());

TEST_F(AccountCommands, AccountContextAnswersTheSavedContext) {
  // Only the scope decodes with no active account: accepted while there is no live account.
  EXPECT_EQ(call("save_account_context", R"({"input":{"accountScope":"active"}})").json,
            R"({"activeAccountId":null,"accountScope":"active"})");
  const std::string id = scripted_via_command();
  // Once an account exists, the "all" scope without an active account is refused.
  EXPECT_EQ(call("save_account_context", R"({"input":{"accountScope":"all"}})").json,
            error_reply("VALIDATION_ERROR", "errors.validation", "an active account is required"));
  // The array form gives the active id and the scope in declared order.
  EXPECT_EQ(call("save_account_context", R"({"input":[")" + id + R"(","all"]})").json,
            R"({"activeAccountId":")" + id + R"(","accountScope":"all"})");
  // Two audit rows, as many as the accepted saves.
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'account_context.changed'"), 2);
}

TEST_F(AccountCommands, SendingHealthListIgnoresItsArguments) {
  const std::string id = scripted_via_command();
  const InvokeReply bare = call("list_account_sending_health", "{}");
  ASSERT_EQ(bare.kind, Kind::kResult) << bare.json;
  // An empty record and unrelated keys give the same reply text.
  EXPECT_EQ(call("list_account_sending_health", R"({"input":{"x":1},"query":7})").json, bare.json);
  // A fresh scripted account with no traffic is healthy with a score of 100; the metrics are all
  // zero and the settings are the values listed.
  EXPECT_EQ(bare.json,
            R"([{"accountId":")" + id + R"(","assessedAt":)" + std::to_string(clock_->now_ms()) +
            R"(,"level":"healthy","localHeuristicScore":100,"effectiveAction":"none","reasons":[],)"
            R"("metrics":{"attempts":0,"failures":0,"ambiguous":0,"failureRatePercent":0.0,"replies":0,)"
            R"("optOuts":0,"unknownConsent":0,"queuePending":0,"queueRunning":0,"queuePaused":0},)"
            R"("settings":{"windowHours":24,"minimumAttempts":10,"warningFailureRatePercent":10,)"
            R"("triggerFailureRatePercent":25,"failureAction":"pause","authExpiryAction":"pause"}}])");
}

}  // namespace
}  // namespace lumapost::testing
