/*
 * Tests registration of Meta Cloud accounts against the fake Graph server and, where a specific
 * answer is needed, the scripted transport. A successful registration is connected, stores one
 * secret, one sending-health row, two connection events and one audit row, and keeps the token out
 * of its JSON. Graph rejection, invalid input and an unreachable store each leave no account rows,
 * and a non-connected answer leaves no account row. Duplicate phone-number ids and the 20-account
 * limit are refused without a Graph request, and the limit is counted again at insert.
 */
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "commands/accounts/accounts_json.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

using MetaRegistration = AccountsTest;

TEST_F(MetaRegistration, RegistersAConnectedAccountWithItsIdentity) {
  graph_lists(kPhoneId);
  auto account = register_meta_cloud_account(state_, meta_input());
  ASSERT_THAT(account, IsOk());
  EXPECT_EQ(account->display_name, "Shop line");
  EXPECT_EQ(account->connection_state, "connected");
  // The identity joins Graph's verified name and display phone number with a middle dot.
  EXPECT_EQ(account->identity_display, "Acme Shop \u00B7 +60 12-345 6789");
  EXPECT_EQ(account->last_connected_at, clock_->now_ms());
  // The stored settings carry the WABA id, the phone-number id and the Graph version "v24.0".
  EXPECT_EQ(account->meta_cloud, (MetaCloudAccountSettings{kWaba, kPhoneId, "v24.0"}));
  EXPECT_TRUE(account->adapter_available);
  EXPECT_EQ(store_->entries().size(), 1u);
  EXPECT_EQ(count("SELECT count(*) FROM account_sending_health_settings"), 1);
  // The inner ORDER BY fixes group_concat's order, showing "connecting" is written before
  // "connected".
  EXPECT_EQ(text("SELECT group_concat(state, ',') FROM (SELECT state FROM account_connection_events "
                 "ORDER BY occurred_at, id)"),
            "connecting,connected");
  EXPECT_EQ(text("SELECT group_concat(event_type || '/' || event_category, ',') FROM audit_events "
                 "WHERE entity_type = 'messaging_account'"),
            "messaging_account.meta_cloud_connected/transport");
  const auto json = to_json_text(*account);
  // The access token must not appear anywhere in the serialized account.
  EXPECT_EQ(json.find(kToken), std::string::npos);
  EXPECT_NE(json.find(R"("metaCloud":{"wabaId":"102030405060","phoneNumberId":"998877665544","graphApiVersion":"v24.0"})"),
            std::string::npos);
}

TEST_F(MetaRegistration, GraphAuthenticationFailureLeavesNoAccountAndNoSecret) {
  // Graph answers 401 with an error body, which registration reports as needing authentication.
  server_.reply(std::string("/v24.0/") + kWaba + "/phone_numbers", FakeGraphServer::graph_error(401, 190));
  EXPECT_THAT(register_meta_cloud_account(state_, meta_input()),
              IsError(ErrorKind::kAuthenticationRequired, "Meta rejected the token or its WhatsApp permissions"));
  // The rejection leaves no secret in the store and no rows in any of the three tables.
  EXPECT_TRUE(store_->entries().empty());
  EXPECT_EQ(count("SELECT count(*) FROM messaging_accounts"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM account_connection_events"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM account_sending_health_settings"), 0);
}

TEST_F(MetaRegistration, SamePhoneNumberIdTwiceIsAConflictUntilTheFirstIsRemoved) {
  graph_lists(kPhoneId);
  auto first = register_meta_cloud_account(state_, meta_input());
  ASSERT_THAT(first, IsOk());
  const auto requests = server_.request_count();
  EXPECT_THAT(register_meta_cloud_account(state_, meta_input()),
              IsError(ErrorKind::kConflict, "this Meta phone-number ID is already connected"));
  // The duplicate is refused before Graph is contacted, since the request count is unchanged.
  EXPECT_EQ(server_.request_count(), requests);
  EXPECT_EQ(store_->entries().size(), 1u);
  EXPECT_EQ(count("SELECT count(*) FROM messaging_accounts"), 1);
  ASSERT_THAT(remove_account(state_, first->id, true), IsOk());
  // After removal the same phone-number id can be registered again.
  EXPECT_THAT(register_meta_cloud_account(state_, meta_input()), IsOk());
}

TEST_F(MetaRegistration, TheTwentyFirstLiveAccountIsRefused) {
  // Twenty live scripted accounts fill the limit, so both Meta and generic registrations are
  // refused.
  for (int i = 0; i < 20; ++i) scripted_account();
  EXPECT_THAT(register_meta_cloud_account(state_, meta_input()),
              IsError(ErrorKind::kConflict, "the local account limit has been reached"));
  EXPECT_THAT(register_messaging_account(state_, {"x", "scripted"}),
              IsError(ErrorKind::kConflict, "the local account limit has been reached"));
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_EQ(count("SELECT count(*) FROM messaging_accounts"), 20);
}

// Regression: the limit was only counted before the Graph work, so a registration that
// committed in between let the register grow past 20.
TEST_F(MetaRegistration, CountsTheLimitAgainWhenInserting) {
  // Nineteen accounts leave exactly one free slot.
  for (int i = 0; i < 19; ++i) scripted_account();
  // The Meta transport is asked for capabilities between the two counts; another registration
  // lands at exactly that moment.
  auto meta = state_.transports["meta_cloud"];
  // The scripted transport stands in for Meta so its capabilities hook runs in the middle of
  // registration.
  state_.transports["meta_cloud"] = scripted_;
  scripted_->on_capabilities = [this] {
    // The hook clears itself first so it runs only once, then takes the last slot with another
    // registration.
    scripted_->on_capabilities = nullptr;
    ASSERT_THAT(register_messaging_account(state_, {"racer", "scripted"}), IsOk());
  };
  // The outer registration counts again at insert and is refused, leaving 20 accounts rather than
  // 21.
  EXPECT_THAT(register_meta_cloud_account(state_, meta_input()),
              IsError(ErrorKind::kConflict, "the local account limit has been reached"));
  EXPECT_EQ(count("SELECT count(*) FROM messaging_accounts"), 20);
  // Restores the Meta transport saved before the swap.
  state_.transports["meta_cloud"] = meta;
}

struct InvalidInputCase : NamedCase<InvalidInputCase> {
  CreateMetaCloudAccountInput input;
  const char* detail;
};

class MetaRegistrationRejects : public AccountsTest, public ::testing::WithParamInterface<InvalidInputCase> {};

TEST_P(MetaRegistrationRejects, BeforeAnythingIsWritten) {
  EXPECT_THAT(register_meta_cloud_account(state_, GetParam().input), IsError(ErrorKind::kValidation, GetParam().detail));
  EXPECT_EQ(count("SELECT count(*) FROM messaging_accounts"), 0);
  EXPECT_EQ(server_.request_count(), 0u);
}

// Thirty-two digits is the longest valid id; adding one digit makes 33.
const std::string k32(32, '7');
// Names are trimmed and must then hold 1 to 80 characters. Ids must be 5 to 32 digits, with no
// trimming, so a leading space fails. A 19-character token is too short, and a trailing tab or NEL
// makes it invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, MetaRegistrationRejects,
    ::testing::Values(
        InvalidInputCase{"BlankName", {"   ", kWaba, kPhoneId, kToken}, "account display name must contain 1 to 80 characters"},
        InvalidInputCase{"LongName", {std::string(81, 'n'), kWaba, kPhoneId, kToken},
                         "account display name must contain 1 to 80 characters"},
        InvalidInputCase{"WabaFourDigits", {"n", "1234", kPhoneId, kToken}, "the Meta WABA ID must contain 5 to 32 digits"},
        InvalidInputCase{"WabaLetter", {"n", "12345a", kPhoneId, kToken}, "the Meta WABA ID must contain 5 to 32 digits"},
        InvalidInputCase{"Waba33", {"n", k32 + "1", kPhoneId, kToken}, "the Meta WABA ID must contain 5 to 32 digits"},
        InvalidInputCase{"PhoneSpaced", {"n", kWaba, " 99887766", kToken},
                         "the Meta phone-number ID must contain 5 to 32 digits"},
        InvalidInputCase{"Token19", {"n", kWaba, kPhoneId, std::string(19, 't')}, "the Meta access token has an invalid shape"},
        InvalidInputCase{"TokenTab", {"n", kWaba, kPhoneId, std::string(kToken) + "\t"},
                         "the Meta access token has an invalid shape"},
        InvalidInputCase{"TokenNel", {"n", kWaba, kPhoneId, std::string(kToken) + "\u0085"},
                         "the Meta access token has an invalid shape"}),
    CaseName());

// Regression: with no reachable store the account was committed, its secret could be neither
// saved nor deleted, and an account in 'error' was left that removal could not clear.
TEST_F(MetaRegistration, AnUnreachableSecureStoreFailsBeforeAnythingIsWritten) {
  graph_lists(kPhoneId);
  store_->set_failing(true);
  // The unreachable store is detected before Graph is contacted and before any table is written.
  EXPECT_THAT(register_meta_cloud_account(state_, meta_input()),
              IsError(ErrorKind::kTransportUnavailable, "SECURE_STORE_UNAVAILABLE"));
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_EQ(count("SELECT count(*) FROM messaging_accounts"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM meta_cloud_accounts"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM account_connection_events"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events"), 0);
  // Once the store works again, the same input registers normally.
  store_->set_failing(false);
  EXPECT_THAT(register_meta_cloud_account(state_, meta_input()), IsOk());
}

TEST_F(MetaRegistration, ASecretThatCannotBeDeletedKeepsTheAccountInError) {
  state_.transports["meta_cloud"] = scripted_;
  scripted_->next = fail(AppError::network("Meta could not be reached"));
  // Connecting fails and deleting the saved secret also fails.
  scripted_->delete_result = fail(AppError::transport_unavailable("the secure store is unavailable"));
  EXPECT_THAT(register_meta_cloud_account(state_, meta_input()),
              IsError(ErrorKind::kTransportUnavailable, "the secure store is unavailable"));
  // Because the secret may remain, the account row is kept in "error" with
  // SECURE_STORE_UNAVAILABLE rather than rolled back.
  EXPECT_EQ(text("SELECT connection_state || '/' || last_error_code FROM messaging_accounts"),
            "error/SECURE_STORE_UNAVAILABLE");
  // Registration saves the credentials before connecting and deletes them after the failed
  // connect.
  EXPECT_EQ(scripted_->calls, (std::vector<std::string>{"save_credentials", "connect", "delete_credentials"}));
}

TEST_F(MetaRegistration, AnAnswerOtherThanConnectedRollsBack) {
  state_.transports["meta_cloud"] = scripted_;
  // Registration accepts only "connected", so "awaiting_authentication" is reported as an invalid
  // state and rolled back.
  scripted_->next = ConnectionOutcome{"awaiting_authentication", std::nullopt};
  EXPECT_THAT(register_meta_cloud_account(state_, meta_input()),
              IsError(ErrorKind::kInternal, "Meta credential validation returned an invalid state"));
  EXPECT_EQ(count("SELECT count(*) FROM messaging_accounts"), 0);
}

// Regression: a registration whose connected state was committed was reported failed when the
// sending-health check after it failed, and its audit row was written in a separate step.
TEST_F(MetaRegistration, ACommittedRegistrationIsReturnedWhenEnforcementFails) {
  graph_lists(kPhoneId);
  // Registration never reads consent; the assessment after the state write does, and fails.
  exec("DROP TABLE consent_records");
  auto account = register_meta_cloud_account(state_, meta_input());
  ASSERT_THAT(account, IsOk());
  // The committed account is still returned as connected, together with its single audit row.
  EXPECT_EQ(account->connection_state, "connected");
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'messaging_account.meta_cloud_connected'"), 1);
}

}  // namespace
}  // namespace lumapost::testing
