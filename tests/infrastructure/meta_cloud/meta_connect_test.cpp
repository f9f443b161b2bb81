/*
 * Exercises connect and reconnect against the fake Graph server. The transport loads the stored
 * credentials, checks them, and makes one GET for the WABA's phone numbers. It succeeds only when
 * the stored phone-number ID appears exactly on that first page. The matched entry's name and
 * display number build the identity text. The tests also check that a token never appears in an
 * error or a status text.
 */
#include <gtest/gtest.h>

#include "commands/command_error.h"
#include "meta_fixture.h"

namespace lumapost::testing {
namespace {

class MetaConnect : public MetaTransportTest {
 protected:
  // The argument is pasted raw in front of the closing brace, so a caller can add more top-level
  // keys after the array, as the paging test does.
  void list(const std::string& data_json) {
    server_.reply(path(std::string(kWaba) + "/phone_numbers"), FakeGraphServer::json(R"({"data":)" + data_json + "}"));
  }
};

TEST_F(MetaConnect, FindsTheNumberOnTheFirstPageAndSendsTheQuery) {
  list(R"([{"id":"111111"},{"id":"998877665544","verified_name":"Acme Shop","display_phone_number":"+60 12-345 6789"}])");
  EXPECT_THAT(transport_->connect(kAccount),
              IsOkAndHolds(ConnectionOutcome{"connected", "Acme Shop \u00B7 +60 12-345 6789"}));
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The field list is sent with commas encoded as %2C and a page size of 100.
  EXPECT_EQ(requests[0].target, std::string("/v24.0/") + kWaba +
                                    "/phone_numbers?fields=id%2Cdisplay_phone_number%2Cverified_name%2Cquality_rating&limit=100");
  EXPECT_EQ(requests[0].header("authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(requests[0].header("user-agent"), "Lumapost/1.1.5");
  EXPECT_THAT(transport_->reconnect(kAccount), IsOk());
}

struct IdentityCase {
  const char* name;
  const char* element;
  const char* identity;
};

class MetaConnectIdentity : public MetaConnect, public ::testing::WithParamInterface<IdentityCase> {};

// The name and the display number are trimmed and joined by a middle dot; a blank part is dropped.
// When both are missing the text falls back to "Meta phone " plus the ID.
TEST_P(MetaConnectIdentity, BuildsTheIdentityDisplay) {
  list(std::string("[") + GetParam().element + "]");
  EXPECT_THAT(transport_->connect(kAccount), IsOkAndHolds(ConnectionOutcome{"connected", GetParam().identity}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MetaConnectIdentity,
    ::testing::Values(
        IdentityCase{"Both", R"({"id":"998877665544","verified_name":" Acme ","display_phone_number":" 123 "})",
                     "Acme \u00B7 123"},
        IdentityCase{"BlankName", R"({"id":"998877665544","verified_name":"   ","display_phone_number":"123"})", "123"},
        IdentityCase{"OnlyDisplay", R"({"id":"998877665544","display_phone_number":"123"})", "123"},
        IdentityCase{"OnlyName", R"({"id":"998877665544","verified_name":"Acme"})", "Acme"},
        IdentityCase{"Neither", R"({"id":"998877665544","verified_name":null})", "Meta phone 998877665544"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MetaConnect, RefusesNumbersNotOnTheFirstPage) {
  // The second ID carries a leading space, so it does not match exactly, and the "next" cursor is
  // not followed: one request, then refusal.
  list(R"([{"id":"111111"},{"id":" 998877665544"}],"paging":{"cursors":{"after":"next"}})");
  EXPECT_THAT(transport_->connect(kAccount),
              IsError(ErrorKind::kAuthenticationRequired, "the phone-number ID does not belong to the supplied WABA"));
  EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(MetaConnect, ChecksStoredIdentifiersBeforeAnyRequest) {
  // The stored phone-number ID "1" is too short, so connect refuses it when it checks the stored
  // document, with no request made.
  ASSERT_TRUE(store_->set_secret("messaging-meta-cloud-x",
                                 R"({"wabaId":"12345","phoneNumberId":"1","graphApiVersion":"v24.0","accessToken":"t"})")
                  .has_value());
  EXPECT_THAT(transport_->connect("x"),
              IsError(ErrorKind::kValidation, "the Meta phone-number ID must contain 5 to 32 digits"));
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(MetaConnect, MapsGraphFailuresAndNeverShowsTheToken) {
  // Code 190 gives the authentication text. The second reply puts the token in its message, and
  // the detail keeps only the code.
  server_.reply(path(std::string(kWaba) + "/phone_numbers"), FakeGraphServer::graph_error(400, 190));
  auto refused = transport_->connect(kAccount);
  EXPECT_THAT(refused, IsError(ErrorKind::kAuthenticationRequired, "Meta rejected the token or its WhatsApp permissions"));
  server_.reply(path(std::string(kWaba) + "/phone_numbers"),
                FakeGraphServer::json(std::string(R"({"error":{"message":")") + kToken + R"(","code":100}})", 400));
  auto rejected = transport_->connect(kAccount);
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error().detail(), "META_REQUEST_REJECTED | code=100");
  // The token must be absent from the formatted error, the command error JSON and, below, the
  // serialized credential status.
  for (const auto& e : {refused.error(), rejected.error()}) {
    EXPECT_EQ(format_app_error(e).find(kToken), std::string::npos);
    EXPECT_EQ(command_error_json(command_error_from_app_error(e)).find(kToken), std::string::npos);
  }
  EXPECT_EQ(serialize_credential_status(transport_->credential_status(kAccount)).find(kToken), std::string::npos);
}

}  // namespace
}  // namespace lumapost::testing
