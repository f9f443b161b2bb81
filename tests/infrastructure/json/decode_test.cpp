// Argument decoding, through the same entry the command wrappers use, against the exact texts.
#include "infrastructure/json/decode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commands/argument.h"
#include "commands/campaigns/campaigns_json.h"
#include "commands/consent/consent_json.h"
#include "commands/contact_sync/contact_sync_json.h"
#include "commands/jobs/jobs_json.h"
#include "commands/portability/portability_json.h"
#include "commands/privacy/privacy_json.h"
#include "support/named_case.h"

namespace lumapost {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::NamedCase;

using Decoder = std::function<std::string(std::string_view body)>;

// Decodes `body` as the argument of `command` under `key`; "" when it decodes.
template <typename A>
Decoder decoder(std::string command, std::string key) {
  // The lambda holds its own copies of the command name and key, so each decoder stays usable
  // after the strings passed to decoder() are gone.
  return [command, key](std::string_view body) -> std::string {
    auto value = json::read_command_input(body);
    // If the text does not read as command input, the argument has no value and its second flag is
    // set. The BytesPayload case shows this is reported as an IPC call that used a bytes payload.
    ArgumentBody arg{value ? &*value : nullptr, !value.has_value(), {}};
    auto decoded = decode_command_argument<A>(command, key, arg);
    // Success maps to "", so each table row can give its expected outcome as a single string.
    return decoded ? "" : decoded.error();
  };
}

// A case whose body is null gets its text from finalize_body, which chooses by the case's name.
struct Case : NamedCase<Case> {
  Decoder decode;
  const char* body;
  const char* fault;  // after "invalid args `key` for command `name`: ", or "" for success
};

// Each decoder pairs a record type with a command name and the key its argument sits under. Most
// commands use "input"; list_jobs and get_consent_dashboard use "query".
const Decoder kPin = decoder<PinInput>("unlock_app", "input");
const Decoder kReverse = decoder<ReverseSuppressionInput>("reverse_suppression", "input");
const Decoder kDelete = decoder<DeleteCampaignInput>("delete_campaign", "input");
const Decoder kJobs = decoder<JobQuery>("list_jobs", "query");
const Decoder kSync = decoder<UpdateContactSyncInput>("contact_sync_update", "input");
const Decoder kConsent = decoder<ConsentDashboardQuery>("get_consent_dashboard", "query");
const Decoder kFinalize = decoder<FinalizeCampaignInput>("finalize_campaign", "input");
const Decoder kConfigure = decoder<ConfigureAppLockInput>("configure_app_lock", "input");
const Decoder kBackup = decoder<EncryptionPassphraseInput>("start_data_backup", "input");
const Decoder kExport = decoder<StartExportInput>("start_data_export", "input");
// These two decode a bare scalar, a string or a bool, under a key of their own rather than a
// record.
const Decoder kContactId = decoder<std::string>("get_contact", "contactId");
const Decoder kAutomatic = decoder<bool>("contact_sync_run", "automatic");

// kDraft is a list of members with no outer braces, so finalize_body can splice it either directly
// into "input" or nested under "draft".
constexpr const char* kDraft =
    R"("accountId":"a","name":"n","messageBody":"m","unknownConsentPolicy":"exclude",)"
    R"("missingValueBehavior":"skip","variantMode":"single","source":{"sourceType":"all"})";

// The rows pin down these rules. A record given as an array fills its fields by position, and the
// array's length is checked. A wrong type is reported before a missing field. Among several bad
// members, the fault names the first one by key byte order. A repeated member keeps its last
// value. Integers are range-checked against i64 or u32, and floats are refused for them. The mode
// field takes either a lower-case name or a map with one key. PIN and passphrase values are shown
// as [redacted] in faults.
const Case kCases[] = {
    {"ExtraMemberIgnored", kReverse, R"({"input":{"suppressionId":"s","note":"n","confirmed":true,"x":1}})", ""},
    {"QueryKeyForInputCommand", kReverse, R"({"query":{"suppressionId":"s","note":"n","confirmed":true}})",
     "command reverse_suppression missing required key input"},
    {"BodyNotAnObject", kJobs, R"([1])", "command list_jobs missing required key query"},
    {"BytesPayload", kJobs, "raw bytes", "command list_jobs expected a value for key query but the IPC call used a bytes payload"},
    {"MissingRequiredFieldInDeclaredOrder", kReverse, R"({"input":{}})", "missing field `suppressionId`"},
    {"MissingLaterField", kReverse, R"({"input":{"suppressionId":"s","note":"n"}})", "missing field `confirmed`"},
    {"CaseDifferentNameIsIgnored", kDelete, R"({"input":{"CampaignId":"c","confirmed":true}})",
     "missing field `campaignId`"},
    {"NullForRequiredText", kPin, R"({"input":{"pin":null}})", "invalid type: null, expected a string"},
    {"ArrayOfOneDecodes", kPin, R"({"input":["123456"]})", ""},
    {"EmptyArray", kPin, R"({"input":[]})", "invalid length 0, expected struct PinInput with 1 element"},
    {"ArrayTooLong", kPin, R"({"input":["1","2"]})", "invalid length 2, expected fewer elements in array"},
    {"ShortArrayPlural", kReverse, R"({"input":["s"]})",
     "invalid length 1, expected struct ReverseSuppressionInput with 3 elements"},
    {"StringForRecord", kDelete, R"({"input":"c1"})", "invalid type: string \"c1\", expected struct DeleteCampaignInput"},
    {"NullForRecord", kDelete, R"({"input":null})", "invalid type: null, expected struct DeleteCampaignInput"},
    {"WrongTypeBeatsMissingField", kReverse, R"({"input":{"note":5}})", "invalid type: integer `5`, expected a string"},
    {"FirstFailingMemberInByteOrder", kReverse, R"({"input":{"suppressionId":1,"note":2,"confirmed":"x"}})",
     "invalid type: string \"x\", expected a boolean"},
    {"RepeatedMemberLastValueWins", kDelete, R"({"input":{"campaignId":1,"campaignId":"c","confirmed":false}})", ""},
    {"OptionalAbsentOrNull", kJobs, R"({"query":{"status":null,"page":1,"pageSize":20}})", ""},
    {"FloatForInteger", kJobs, R"({"query":{"page":1.0,"pageSize":20}})", "invalid type: floating point `1.0`, expected i64"},
    {"IntegerBeyondI64", kJobs, R"({"query":{"page":9223372036854775808,"pageSize":20}})",
     "invalid value: integer `9223372036854775808`, expected i64"},
    {"NegativeForU32", kConsent, R"({"query":{"page":-1,"pageSize":20}})", "invalid value: integer `-1`, expected u32"},
    {"BeyondU32", kConsent, R"({"query":{"page":4294967296,"pageSize":20}})",
     "invalid value: integer `4294967296`, expected u32"},
    {"BooleanForNumber", kConsent, R"({"query":{"page":true,"pageSize":20}})", "invalid type: boolean `true`, expected u32"},
    {"ListElementFault", kExport, R"({"input":{"format":"csv","fields":["a",2],"includeArchived":false,"outputPath":""}})",
     "invalid type: integer `2`, expected a string"},
    {"MapForList", kExport, R"({"input":{"format":"csv","fields":{},"includeArchived":false,"outputPath":""}})",
     "invalid type: map, expected a sequence"},
    {"ModeName", kSync, R"({"input":{"mode":"live"}})", ""},
    {"ModeAsSingleKeyMap", kSync, R"({"input":{"mode":{"manual":null}}})", ""},
    {"ModeCapitalised", kSync, R"({"input":{"mode":"Live"}})", "unknown variant `Live`, expected `manual` or `live`"},
    {"ModeMapWithTwoKeys", kSync, R"({"input":{"mode":{"manual":null,"live":null}}})",
     "invalid value: map, expected map with a single key"},
    {"ModeNumber", kSync, R"({"input":{"mode":3}})", "invalid type: integer `3`, expected string or map"},
    {"ScalarStringKey", kContactId, R"({"contactId":42})", "invalid type: integer `42`, expected a string"},
    {"ScalarBoolKey", kAutomatic, R"({"automatic":"yes"})", "invalid type: string \"yes\", expected a boolean"},
    {"EscapedTextInFault", kAutomatic, R"({"automatic":"a\"b\n\u0001"})",
     "invalid type: string \"a\\\"b\\n\\u{1}\", expected a boolean"},
    {"FinalizeFlat", kFinalize, nullptr, ""},
    {"FinalizeWithoutAcknowledgement", kFinalize, nullptr, "missing field `safetyAcknowledged`"},
    {"FinalizeDraftNested", kFinalize, nullptr, "missing field `accountId`"},
    {"FinalizeArray", kFinalize, R"({"input":[]})", "invalid type: sequence, expected struct FinalizeCampaignInput"},
    {"PinNeverEchoed", kPin, R"({"input":{"pin":123456}})", "invalid type: integer `[redacted]`, expected a string"},
    {"PinRecordNeverEchoed", kPin, R"({"input":"123456"})", "invalid type: string \"[redacted]\", expected struct PinInput"},
    {"ConfirmPinNeverEchoed", kConfigure,
     R"({"input":{"pin":"1","confirmPin":4321,"autoLockMinutes":5,"lockOnMinimize":true}})",
     "invalid type: integer `[redacted]`, expected a string"},
    {"PassphraseNeverEchoed", kBackup, R"({"input":{"encryptionPassphrase":["correct horse"]}})",
     "invalid type: sequence, expected a string"},
    {"PassphraseNumberNeverEchoed", kBackup, R"({"input":{"encryptionPassphrase":1.25}})",
     "invalid type: floating point `[redacted]`, expected a string"},
    {"PassphraseNullOrAbsent", kBackup, R"({"input":{"encryptionPassphrase":null}})", ""},
};

// Three bodies are built. FinalizeFlat has the draft members directly in "input" plus the
// acknowledgement, and it decodes. FinalizeWithoutAcknowledgement fails on the missing
// acknowledgement. Every other name nests the members under "draft", which fails with a missing
// `accountId`, so only the flat form is accepted.
std::string finalize_body(const Case& c) {
  std::string name = c.name;
  if (name == "FinalizeFlat") return std::string(R"({"input":{)") + kDraft + R"(,"safetyAcknowledged":true}})";
  if (name == "FinalizeWithoutAcknowledgement") return std::string(R"({"input":{)") + kDraft + "}}";
  return std::string(R"({"input":{"draft":{)") + kDraft + R"(},"safetyAcknowledged":true}})";
}

class ArgumentDecoding : public ::testing::TestWithParam<Case> {};

TEST_P(ArgumentDecoding, GivesTheExactFaultText) {
  const Case& c = GetParam();
  // A row with no body of its own gets its text built here.
  std::string body = c.body ? c.body : finalize_body(c);
  std::string fault = c.decode(body);
  // An empty expected fault means the decode must succeed; the body is printed if it does not.
  if (std::string(c.fault).empty()) {
    EXPECT_EQ(fault, "") << body;
    return;
  }
  // Every fault is wrapped as "invalid args `key` for command `name`: reason".
  ASSERT_TRUE(fault.starts_with("invalid args `")) << fault;
  // The first "`: " closes the command name. For example, in "invalid args `query` for command
  // `list_jobs`: reason", skipping the 3 bytes of that mark leaves exactly "reason".
  EXPECT_EQ(fault.substr(fault.find("`: ") + 3), c.fault) << body;
}

// CaseName gives each instance the name of its table row.
INSTANTIATE_TEST_SUITE_P(Table, ArgumentDecoding, ::testing::ValuesIn(kCases),
                         CaseName());

TEST(ArgumentDecodingText, NamesKeyCommandAndReason) {
  // The body "{}" has no "query" member, so the reason repeats the missing key inside the full
  // wrapper text.
  EXPECT_EQ(kJobs("{}"), "invalid args `query` for command `list_jobs`: command list_jobs missing required key query");
}

// decode_value is called directly, with no command wrapping. The array's three elements fill
// suppression_id, note and confirmed in that order.
TEST(ArgumentDecodingValues, ArrayFormFillsFieldsInDeclaredOrderAndLastRepeatWins) {
  auto value = json::read_command_input(R"(["s", "note", true])");
  ReverseSuppressionInput r;
  ASSERT_TRUE(json::decode_value(*value, r));
  EXPECT_EQ(r.suppression_id, "s");
  EXPECT_EQ(r.note, "note");
  EXPECT_TRUE(r.confirmed);

  // read_command_input has already kept only the last "campaignId", so the decoder sees just
  // "last".
  auto repeated = json::read_command_input(R"({"campaignId":"first","campaignId":"last","confirmed":true})");
  DeleteCampaignInput d;
  ASSERT_TRUE(json::decode_value(*repeated, d));
  EXPECT_EQ(d.campaign_id, "last");
}

}  // namespace
}  // namespace lumapost
