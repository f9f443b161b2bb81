/*
 * Exercises the messaging-account lifecycle through the scripted transport and the fake Graph
 * server. It covers startup recovery of a connection cut off mid-write, and a table of connect,
 * reconnect and disconnect transitions with the state, error code, identity and connect time each
 * one leaves. It also covers transitions refused by state without any transport call, id
 * validation, and removal: its confirmation, its stop on a failed disconnect, and archiving when
 * the secret cannot be deleted. It ends with generic registration and the diagnostics event
 * window.
 */
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "application/recovery/recovery.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

using AccountLifecycle = AccountsTest;

TEST_F(AccountLifecycle, AConnectionCutOffByTheEndOfTheProgramIsResetAtTheNextStart) {
  graph_lists(kPhoneId);
  auto account = register_meta_cloud_account(state_, meta_input());
  ASSERT_THAT(account, IsOk());
  // A killed process leaves the row as the intermediate write committed it.
  exec("UPDATE messaging_accounts SET connection_state = 'connecting' WHERE id = '" + account->id + "'");
  // While stuck in "connecting" the account refuses a connect, so without recovery it could not be
  // used again.
  EXPECT_THAT(connect_account(state_, account->id),
              IsError(ErrorKind::kConflict, "account cannot transition from connecting"));
  // Moving the clock makes recovery's event newer than registration's, so the newest-first query
  // below reads recovery's event.
  clock_->advance(1000);
  auto run = run_startup_recovery(state_);
  ASSERT_THAT(run, IsOk());
  EXPECT_EQ(run->recovered.account_states, 1u);
  auto reset = find_messaging_account(state_, account->id);
  ASSERT_THAT(reset, IsOk());
  EXPECT_EQ(reset->connection_state, "disconnected");
  EXPECT_EQ(reset->last_error_code, "INTERRUPTED");
  // Recovery keeps the identity and the last connect time from before the interruption.
  EXPECT_EQ(reset->identity_display, account->identity_display);
  EXPECT_EQ(reset->last_connected_at, account->last_connected_at);
  EXPECT_EQ(text("SELECT state || '/' || error_code FROM account_connection_events ORDER BY occurred_at DESC, id DESC"),
            "disconnected/INTERRUPTED");
  auto again = connect_account(state_, account->id);
  ASSERT_THAT(again, IsOk());
  EXPECT_EQ(again->connection_state, "connected");
  EXPECT_EQ(again->last_error_code, std::nullopt);
  // A second recovery pass resets nothing, since the account is now connected.
  EXPECT_THAT(reset_interrupted_account_connections(state_), IsOkAndHolds(0u));
}

// One row of the transition table: the starting state, the lifecycle call, the scripted
// transport's answer (an outcome or an error), and the row's state and error code afterwards.
struct TransitionCase : NamedCase<TransitionCase> {
  const char* from;
  Result<MessagingAccount> (*operation)(AppState&, std::string_view);
  Result<ConnectionOutcome> answer;
  const char* to;
  const char* code;  // "" for none
};

class AccountTransitions : public AccountsTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(AccountTransitions, RecordTheAnswerOrFailure) {
  const auto& c = GetParam();
  const auto id = scripted_account(c.from);
  // Seeds identity and connect time so the test can tell which outcomes overwrite them.
  exec("UPDATE messaging_accounts SET identity_display = 'kept', last_connected_at = 5 WHERE id = '" + id + "'");
  scripted_->next = c.answer;
  // The transport reports supports_video, so a successful result must carry the transport's
  // capabilities.
  scripted_->caps.supports_video = true;
  auto result = c.operation(state_, id);
  // Only these three answered states count as success. Any other answered state becomes an
  // internal error, and a transport error is returned with its kind and detail unchanged.
  if (c.answer && (c.answer->state == "connected" || c.answer->state == "disconnected" ||
                   c.answer->state == "awaiting_authentication")) {
    ASSERT_THAT(result, IsOk());
    EXPECT_TRUE(result->capabilities.supports_video);
  } else if (c.answer) {
    EXPECT_THAT(result, IsError(ErrorKind::kInternal, "transport returned an invalid state"));
  } else {
    EXPECT_THAT(result, IsError(c.answer.error().kind(), c.answer.error().detail()));
  }
  auto row = find_messaging_account(state_, id);
  ASSERT_THAT(row, IsOk());
  EXPECT_EQ(row->connection_state, c.to);
  EXPECT_EQ(row->last_error_code.value_or(""), c.code);
  // Only a "connected" result replaces the seeded values: the identity from the transport's answer
  // and the connect time from the clock. Every other outcome keeps "kept" and 5.
  EXPECT_EQ(row->identity_display, std::string_view(c.to) == "connected" ? "Scripted \u00B7 1" : "kept");
  EXPECT_EQ(row->last_connected_at, std::string_view(c.to) == "connected" ? clock_->now_ms() : 5);
}

const ConnectionOutcome kConnected{"connected", "Scripted \u00B7 1"};
// Each error kind maps to a code: rate limited gives RATE_LIMITED, authentication gives
// AUTHENTICATION_REQUIRED, network gives NETWORK_ERROR, and validation gives TRANSPORT_ERROR. An
// unknown answered state such as "odd" gives INVALID_TRANSPORT_STATE, and every failing row here
// ends in "error".
INSTANTIATE_TEST_SUITE_P(
    Table, AccountTransitions,
    ::testing::Values(
        TransitionCase{"ConnectFromNew", "not_configured", connect_account, kConnected, "connected", ""},
        TransitionCase{"ConnectFromExpired", "expired", connect_account, kConnected, "connected", ""},
        TransitionCase{"ConnectAwaiting", "error", connect_account, ConnectionOutcome{"awaiting_authentication", {}},
                       "awaiting_authentication", ""},
        TransitionCase{"ConnectRateLimited", "disconnected", connect_account, fail(AppError::rate_limited("slow down")),
                       "error", "RATE_LIMITED"},
        TransitionCase{"ConnectAuth", "disconnected", connect_account,
                       fail(AppError::authentication_required("token")), "error", "AUTHENTICATION_REQUIRED"},
        TransitionCase{"ConnectOther", "disconnected", connect_account, fail(AppError::validation("bad")), "error",
                       "TRANSPORT_ERROR"},
        TransitionCase{"ConnectUnknownState", "disconnected", connect_account, ConnectionOutcome{"odd", {}}, "error",
                       "INVALID_TRANSPORT_STATE"},
        TransitionCase{"ReconnectNetwork", "error", reconnect_account, fail(AppError::network("down")), "error",
                       "NETWORK_ERROR"},
        TransitionCase{"Disconnect", "connected", disconnect_account, ConnectionOutcome{"disconnected", {}},
                       "disconnected", ""}),
    CaseName());

// No transport answer is needed, because a refused transition must not reach the transport.
struct RefusedCase : NamedCase<RefusedCase> {
  const char* from;
  Result<MessagingAccount> (*operation)(AppState&, std::string_view);
};

class AccountTransitionRefused : public AccountsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(AccountTransitionRefused, NamesTheStateAndCallsNoTransport) {
  const auto id = scripted_account(GetParam().from);
  // The message names the starting state, e.g. "account cannot transition from reconnecting".
  EXPECT_THAT(GetParam().operation(state_, id),
              IsError(ErrorKind::kConflict, std::string("account cannot transition from ") + GetParam().from));
  // The state check comes before any transport call, so the scripted transport records nothing.
  EXPECT_TRUE(scripted_->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, AccountTransitionRefused,
                         ::testing::Values(RefusedCase{"ConnectWhenConnected", "connected", connect_account},
                                           RefusedCase{"ReconnectWhenNew", "not_configured", reconnect_account},
                                           RefusedCase{"DisconnectAfterError", "error", disconnect_account},
                                           RefusedCase{"ReconnectWhileReconnecting", "reconnecting",
                                                       reconnect_account}),
                         CaseName());

TEST_F(AccountLifecycle, AccountIdIsCheckedBeforeLookup) {
  // Ids are checked for length before lookup. Empty and 101 characters fail validation, while 100
  // passes and reaches the lookup, which reports not found.
  EXPECT_THAT(connect_account(state_, ""), IsError(ErrorKind::kValidation, "invalid messaging account id"));
  EXPECT_THAT(connect_account(state_, std::string(101, 'a')), IsError(ErrorKind::kValidation, "invalid messaging account id"));
  EXPECT_THAT(connect_account(state_, std::string(100, 'a')), IsErrorKind(ErrorKind::kNotFound));
}

TEST_F(AccountLifecycle, RemovalDisconnectsDeletesTheSecretAndArchives) {
  const auto id = scripted_account("connected");
  // Without the confirmation flag, removal is refused as a validation error and the account stays.
  EXPECT_THAT(remove_account(state_, id, false), IsError(ErrorKind::kValidation, "account removal requires confirmation"));
  EXPECT_THAT(remove_account(state_, "unknown", true), IsErrorKind(ErrorKind::kNotFound));
  ASSERT_THAT(remove_account(state_, id, true), IsOk());
  // The transport disconnects before the credentials are deleted.
  EXPECT_EQ(scripted_->calls, (std::vector<std::string>{"disconnect", "delete_credentials"}));
  EXPECT_THAT(find_messaging_account(state_, id), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(connect_account(state_, id), IsErrorKind(ErrorKind::kNotFound));
  // The connection history survives removal, and its newest event records "removed".
  EXPECT_EQ(text("SELECT state FROM account_connection_events ORDER BY occurred_at DESC, id DESC"), "removed");
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'messaging_account.removed'"), 1);
}

TEST_F(AccountLifecycle, RemovalStopsOnAFailedDisconnectWithNothingWritten) {
  const auto id = scripted_account("connected");
  // The scripted answer is consumed by the disconnect step of removal.
  scripted_->next = fail(AppError::network("gone"));
  EXPECT_THAT(remove_account(state_, id, true), IsError(ErrorKind::kNetwork, "gone"));
  // The disconnect failure stops removal before delete_credentials, and the account row remains.
  EXPECT_EQ(scripted_->calls, (std::vector<std::string>{"disconnect"}));
  EXPECT_THAT(find_messaging_account(state_, id), IsOk());
}

// Regression: an account whose secret could not be deleted (the store unreachable) could never
// be removed. It is archived now, its 'removed' event naming the secret that may remain.
TEST_F(AccountLifecycle, RemovalArchivesAnAccountWhoseSecretCannotBeDeleted) {
  struct Case {
    const char* name;
    const char* state;
  };
  // Both an account left in "error" and a connected one must be removable while deletion fails.
  for (const Case c : {Case{"left in error by a failed roll-back", "error"}, Case{"connected", "connected"}}) {
    SCOPED_TRACE(c.name);
    const auto id = scripted_account(c.state);
    // The failing deletion is set again on each pass of the loop.
    scripted_->delete_result = fail(AppError::internal("the operating system secure store is unavailable"));
    ASSERT_THAT(remove_account(state_, id, true), IsOk());
    EXPECT_THAT(find_messaging_account(state_, id), IsErrorKind(ErrorKind::kNotFound));
    // Filtered by account because the loop creates two accounts. The error code records the store
    // failure even though the deletion error's kind is internal.
    EXPECT_EQ(text("SELECT state || '/' || error_code FROM account_connection_events WHERE account_id = '" + id +
                   "' ORDER BY occurred_at DESC, id DESC"),
              "removed/SECURE_STORE_UNAVAILABLE");
    EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'messaging_account.removed' AND "
                    "entity_id = '" + id + "'"),
              1);
  }
}

TEST_F(AccountLifecycle, RemovalOfAMetaAccountSucceedsWhileTheStoreIsUnreachable) {
  graph_lists(kPhoneId);
  auto account = register_meta_cloud_account(state_, meta_input());
  ASSERT_THAT(account, IsOk());
  // With the real Meta transport and a failing secure store, removal still succeeds.
  store_->set_failing(true);
  ASSERT_THAT(remove_account(state_, account->id, true), IsOk());
  EXPECT_THAT(find_messaging_account(state_, account->id), IsErrorKind(ErrorKind::kNotFound));
}

TEST_F(AccountLifecycle, GenericRegistrationAndDiagnostics) {
  EXPECT_THAT(register_messaging_account(state_, {"n", "nope"}),
              IsError(ErrorKind::kTransportUnavailable, "the account transport adapter is unavailable"));
  auto account = register_messaging_account(state_, {" Desk ", "meta_cloud"});
  ASSERT_THAT(account, IsOk());
  EXPECT_EQ(account->display_name, "Desk");
  EXPECT_EQ(account->connection_state, "not_configured");
  EXPECT_EQ(account->meta_cloud, std::nullopt);
  // Twenty-four events at distinct times overfill the diagnostics window.
  for (int i = 0; i < 24; ++i) {
    clock_->advance(1);
    ASSERT_THAT(record_account_connection_state(state_, account->id, "disconnected", std::nullopt, std::nullopt), IsOk());
  }
  auto diagnostics = load_account_diagnostics(state_, account->id);
  ASSERT_THAT(diagnostics, IsOk());
  // Only 20 events are returned, newest first, because the front one carries the current clock
  // time.
  ASSERT_EQ(diagnostics->recent_events.size(), 20u);
  EXPECT_EQ(diagnostics->recent_events.front().occurred_at, clock_->now_ms());
  // An account registered generically as meta_cloud has no Meta settings and reports its adapter
  // as "unconfigured".
  EXPECT_EQ(diagnostics->adapter.status, "unconfigured");
  EXPECT_EQ(count("SELECT supports_reactions FROM account_capabilities"), 0);
}

}  // namespace
}  // namespace lumapost::testing
