/*
 * Covers saving, reading, reporting and deleting Graph credentials held in the secure store under
 * "messaging-meta-cloud-" followed by the account ID. save_credentials checks the WABA ID,
 * phone-number ID, version and token in that order. It reports the first failure and leaves the
 * store untouched unless all four pass. connect parses the stored document again and refuses any
 * damage before a request. credential_status looks only at whether the entry exists, and a failing
 * store maps to internal errors or an unconfigured status.
 */
#include "infrastructure/meta_cloud/meta_credentials.h"

#include <gtest/gtest.h>

#include "fakes/memory_secure_store.h"
#include "meta_fixture.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

// A null detail means the save must succeed; any other value is the exact validation text
// expected.
struct SaveCase : NamedCase<SaveCase> {
  MetaCloudCredentials input;
  const char* detail;  // nullptr: stored
};

// 2000 characters of three UTF-8 bytes each make 6000 bytes. That is under 4096 characters but
// over 4096 bytes, so its refusal shows the token limit counts bytes.
const std::string kCjk2000 = [] {
  std::string s;
  for (int i = 0; i < 2000; ++i) s += "\u4e2d";
  return s;
}();

class SaveCredentialsRules : public MetaTransportTest, public ::testing::WithParamInterface<SaveCase> {};

// On refusal the whole store must equal the snapshot taken before, so a refused save never writes
// a partial entry.
TEST_P(SaveCredentialsRules, AppliesTheRulesInOrder) {
  const auto& c = GetParam();
  auto before = store_->entries();
  auto saved = transport_->save_credentials("acct", c.input);
  if (c.detail == nullptr) {
    EXPECT_THAT(saved, IsOk());
    EXPECT_EQ(store_->entries().count("messaging-meta-cloud-acct"), 1u);
  } else {
    EXPECT_THAT(saved, IsError(ErrorKind::kValidation, c.detail));
    EXPECT_EQ(store_->entries(), before);
  }
}

constexpr const char* kWabaText = "the Meta WABA ID must contain 5 to 32 digits";
constexpr const char* kPhoneText = "the Meta phone-number ID must contain 5 to 32 digits";
constexpr const char* kTokenText = "the Meta access token has an invalid shape";
// The shortest token accepted: 20 characters, while Token19 is refused.
const std::string kT20(20, 'a');

// IDs must be 5 to 32 ASCII digits with no spaces; Arabic-Indic digits are refused. A row with
// every field wrong reports only the WABA. Tokens run from 20 to 4096 bytes, and tab, line feed
// and NEL are refused while inner spaces pass.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveCredentialsRules,
    ::testing::Values(
        SaveCase{"FiveDigitWaba", {"12345", "12345", "v24.0", kT20}, nullptr},
        SaveCase{"ThirtyTwoDigitWaba", {std::string(32, '9'), "12345", "v24.0", kT20}, nullptr},
        SaveCase{"FourDigitWaba", {"1234", "12345", "v24.0", kT20}, kWabaText},
        SaveCase{"ThirtyThreeDigitWaba", {std::string(33, '9'), "12345", "v24.0", kT20}, kWabaText},
        SaveCase{"LeadingSpaceWaba", {" 12345", "12345", "v24.0", kT20}, kWabaText},
        SaveCase{"ArabicIndicDigits", {"\u0661\u0662\u0663\u0664\u0665", "12345", "v24.0", kT20}, kWabaText},
        SaveCase{"BothWrongReportsWaba", {"1", "2", "bad", "x"}, kWabaText},
        SaveCase{"BadPhone", {"12345", "12a45", "v24.0", kT20}, kPhoneText},
        SaveCase{"BadVersion", {"12345", "12345", "24.0", kT20}, "the Graph API version must use the vNN.N format"},
        SaveCase{"Token19", {"12345", "12345", "v24.0", std::string(19, 'a')}, kTokenText},
        SaveCase{"Token4096", {"12345", "12345", "v24.0", std::string(4096, 'a')}, nullptr},
        SaveCase{"Token4097", {"12345", "12345", "v24.0", std::string(4097, 'a')}, kTokenText},
        SaveCase{"TokenCjkOverBytes", {"12345", "12345", "v24.0", kCjk2000}, kTokenText},
        SaveCase{"TokenTab", {"12345", "12345", "v24.0", kT20 + "\t"}, kTokenText},
        SaveCase{"TokenLineFeed", {"12345", "12345", "v24.0", kT20 + "\n"}, kTokenText},
        SaveCase{"TokenNel", {"12345", "12345", "v24.0", kT20 + "\u0085"}, kTokenText},
        SaveCase{"TokenSpaces", {"12345", "12345", "v24.0", "with spaces inside it ok"}, nullptr}),
    CaseName());

class MetaCredentials : public MetaTransportTest {};

TEST_F(MetaCredentials, StoresExactlyTheCompactDocument) {
  // The stored text is compact JSON in fixed key order with the quote and backslash escaped, and
  // parsing it gives the token back unchanged.
  EXPECT_THAT(transport_->save_credentials("a1", {"12345", "67890", "v24.0", "tok\"en with \\ quote 123"}), IsOk());
  EXPECT_EQ(store_->entries().at("messaging-meta-cloud-a1"),
            R"({"wabaId":"12345","phoneNumberId":"67890","graphApiVersion":"v24.0","accessToken":"tok\"en with \\ quote 123"})");
  auto back = meta::parse_stored_meta_credentials(store_->entries().at("messaging-meta-cloud-a1"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->access_token, "tok\"en with \\ quote 123");
}

TEST_F(MetaCredentials, ReportsStatusFromTheStoreAlone) {
  EXPECT_EQ(transport_->credential_status(kAccount), (CredentialStatus{true, "ready", std::nullopt}));
  EXPECT_EQ(transport_->credential_status("other"), (CredentialStatus{true, "unconfigured", "META_CREDENTIALS_MISSING"}));
  // An entry that cannot be read still reports ready: the status does not parse it.
  ASSERT_TRUE(store_->set_secret("messaging-meta-cloud-broken", R"({"wabaId":"12345"})").has_value());
  // Reading the same broken entry through connect fails, so a ready status does not promise usable
  // credentials.
  EXPECT_EQ(transport_->credential_status("broken").status, "ready");
  EXPECT_THAT(transport_->connect("broken"),
              IsError(ErrorKind::kAuthenticationRequired, "stored Meta credentials are invalid"));
  // A failing store shows in the status as unconfigured with its own code, not as an error.
  store_->set_failing(true);
  EXPECT_EQ(transport_->credential_status(kAccount),
            (CredentialStatus{true, "unconfigured", "SECURE_STORE_UNAVAILABLE"}));
}

TEST_F(MetaCredentials, LoadFailures) {
  EXPECT_THAT(transport_->connect("nobody"), IsError(ErrorKind::kAuthenticationRequired, "Meta credentials are missing"));
  // Each document is refused: not JSON, no token, a numeric token, a repeated key, and a token
  // holding CR LF.
  for (const char* document :
       {"not json", R"({"wabaId":"1","phoneNumberId":"2","graphApiVersion":"v1.0"})",
        R"({"wabaId":"1","phoneNumberId":"2","graphApiVersion":"v1.0","accessToken":5})",
        R"({"wabaId":"1","wabaId":"1","phoneNumberId":"2","graphApiVersion":"v1.0","accessToken":"t"})",
        // A damaged token must never reach a request header.
        R"({"wabaId":"12345","phoneNumberId":"12345","graphApiVersion":"v24.0","accessToken":"abc\r\nX-Injected: 1"})"}) {
    ASSERT_TRUE(store_->set_secret("messaging-meta-cloud-x", document).has_value());
    EXPECT_THAT(transport_->connect("x"), IsError(ErrorKind::kAuthenticationRequired, "stored Meta credentials are invalid"))
        << document;
  }
  // None of the refused documents led to a request.
  EXPECT_EQ(server_.request_count(), 0u);
  // Reads and deletes share the "unavailable" text, while a failed save reports that the secret
  // was rejected.
  store_->set_failing(true);
  EXPECT_THAT(transport_->connect(kAccount), IsError(ErrorKind::kInternal, "the operating system secure store is unavailable"));
  EXPECT_THAT(transport_->save_credentials(kAccount, {kWaba, kPhoneId, "v24.0", kToken}),
              IsError(ErrorKind::kInternal, "the operating system secure store rejected the secret"));
  EXPECT_THAT(transport_->delete_credentials(kAccount),
              IsError(ErrorKind::kInternal, "the operating system secure store is unavailable"));
}

// disconnect reports disconnected but leaves the stored entry. Deleting twice succeeds, and
// disconnect still succeeds once nothing is stored.
TEST_F(MetaCredentials, DeleteIsIdempotentAndDisconnectKeepsTheEntry) {
  EXPECT_THAT(transport_->disconnect(kAccount), ::lumapost::testing::IsOkAndHolds(ConnectionOutcome{"disconnected", std::nullopt}));
  EXPECT_EQ(store_->entries().size(), 1u);
  EXPECT_THAT(transport_->delete_credentials(kAccount), IsOk());
  EXPECT_THAT(transport_->delete_credentials(kAccount), IsOk());
  EXPECT_TRUE(store_->entries().empty());
  EXPECT_THAT(transport_->disconnect(kAccount), IsOk());
}

TEST_F(MetaCredentials, AnswersFixedFacts) {
  EXPECT_EQ(transport_->transport_kind(), "meta_cloud");
  EXPECT_TRUE(transport_->is_available());
  // Nine capability flags in order: the first five set, the last four clear.
  EXPECT_EQ(transport_->capabilities(kAccount), (TransportCapabilities{true, true, true, true, true, false, false, false, false}));
}

}  // namespace
}  // namespace lumapost::testing
