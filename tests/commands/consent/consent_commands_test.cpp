// The consent commands and the consent dashboard through the channel, over the real migrated
// database: argument decoding, the replies' shapes and the operations' errors as CommandErrors.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "commands/invoke.h"
#include "fakes/fake_contact_sync_pass.h"
#include "support/command_replies.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using testing::error_reply;
using Kind = InvokeReply::Kind;

// Every test starts with two accounts: "account-1" and "account-old", built from the seed helper
// with "connected" and "5". It also has contact c1, whose only phone, +60123456789, is primary and
// tied to no account.
class ConsentCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    t_.exec(testing::seed_account_sql() + testing::seed_account_sql("account-old", "connected", "5") +
            testing::seed_contact_sql("c1") +
            "INSERT INTO contact_identifiers (id, contact_id, account_id, identifier_type, raw_value, "
            "normalized_value, is_primary, created_at) VALUES ('p1', 'c1', NULL, 'phone', '+60123456789', "
            "'+60123456789', 1, 1);");
  }
  InvokeReply call(std::string_view name, std::string_view args) {
    // Unlike the collections fixture, this one advances the clock after every call, refusals
    // included, so successive calls never share a timestamp.
    InvokeReply reply = invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, true}, name, args);
    t_.clock->advance(1000);
    return reply;
  }
  nlohmann::ordered_json ok(std::string_view name, std::string_view args) {
    return testing::result_of(call(name, args), std::string(name) + " " + std::string(args));
  }

  testing::TestApp t_;
  // The fake lives as long as the fixture and counts the sync passes each test's commands run.
  testing::FakeContactSyncPass sync_;
};

std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}


// The object form ignores the unknown member "extra". The destination "+44 20-7946-0958" is
// normalised to "+442079460958" by dropping spaces and dashes. No contactId was sent, so contactId
// and provenance come back null.
TEST_F(ConsentCommands, RecordConsentAnswersTheRecordFromAnObjectOrTheFullArray) {
  const auto from_object = ok("record_consent", R"({"input":{"accountId":"account-1","destination":"+44 20-7946-0958",
      "state":"opted_out","source":"manual","extra":42}})");
  EXPECT_EQ(keys_of(from_object),
            (std::vector<std::string>{"id", "contactId", "contactName", "accountId", "accountName",
                                      "normalizedDestination", "state", "source", "recordedAt", "notes",
                                      "provenance", "actorType"}));
  EXPECT_EQ(from_object["normalizedDestination"], "+442079460958");
  EXPECT_TRUE(from_object["contactId"].is_null());
  EXPECT_TRUE(from_object["provenance"].is_null());
  EXPECT_EQ(from_object["actorType"], "local_user");

  // The array form gives all seven fields by position.
  const auto from_array =
      ok("record_consent", R"({"input":["account-1",null,"+442079460958","opted_in","import",null,null]})");
  EXPECT_EQ(from_array["state"], "opted_in");
  EXPECT_TRUE(from_array["notes"].is_null());
  // Each successful record ran one sync pass.
  EXPECT_EQ(sync_.calls(), 2);

  // Dropping the last element is a decoding failure; this struct does not accept a shorter
  // positional array.
  const InvokeReply short_array =
      call("record_consent", R"({"input":["account-1",null,"+442079460958","opted_in","import",null]})");
  EXPECT_EQ(short_array.kind, Kind::kDispatchFailure);
  EXPECT_EQ(short_array.json,
            "\"invalid args `input` for command `record_consent`: invalid length 6, expected struct "
            "RecordConsentInput with 7 elements\"");
}

TEST_F(ConsentCommands, OperationRefusalsComeBackAsCommandErrorsAndWriteNothing) {
  struct Case {
    const char* name;
    const char* command;
    const char* args;
    std::string reply;
  };
  // "NotOwned" sends a destination that is not c1's phone. State and policy values are matched
  // case-sensitively. "Unconfirmed" and "EmptyNote" name a suppression s1 that does not exist, yet
  // they fail validation, so confirmation and the note are checked before the lookup. A note of
  // two spaces counts as empty.
  const Case cases[] = {
      {"NotOwned", "record_consent",
       R"({"input":{"accountId":"account-1","contactId":"c1","destination":"+60111111111","state":"opted_out","source":"manual"}})",
       error_reply("CONFLICT", "errors.conflict", "the destination does not belong to the selected contact")},
      {"ArchivedAccount", "record_consent",
       R"({"input":{"accountId":"account-old","destination":"+60123456789","state":"opted_out","source":"manual"}})",
       error_reply("NOT_FOUND", "errors.notFound", "")},
      {"CapitalState", "record_consent",
       R"({"input":{"accountId":"account-1","destination":"+60123456789","state":"Opted_out","source":"manual"}})",
       error_reply("VALIDATION_ERROR", "errors.validation", "invalid consent state")},
      {"BadReason", "suppress_destination",
       R"({"input":{"accountId":"account-1","destination":"+60123456789","reason":"spam","source":"manual"}})",
       error_reply("VALIDATION_ERROR", "errors.validation", "invalid suppression reason")},
      {"Unconfirmed", "reverse_suppression", R"({"input":{"suppressionId":"s1","note":"","confirmed":false}})",
       error_reply("VALIDATION_ERROR", "errors.validation", "suppression reversal requires confirmation")},
      {"EmptyNote", "reverse_suppression", R"({"input":["s1","  ",true]})",
       error_reply("VALIDATION_ERROR", "errors.validation",
                     "suppression reversal requires a note up to 500 characters")},
      {"CapitalPolicy", "save_consent_settings", R"({"input":{"unknownConsentPolicy":"Warn"}})",
       error_reply("VALIDATION_ERROR", "errors.validation", "invalid unknown consent policy")},
      {"PageZero", "get_consent_dashboard", R"({"query":{"page":0,"pageSize":50}})",
       error_reply("VALIDATION_ERROR", "errors.validation", "invalid consent page")},
      {"PageSize101", "get_consent_dashboard", R"({"query":[1,101]})",
       error_reply("VALIDATION_ERROR", "errors.validation", "invalid consent page")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InvokeReply reply = call(c.command, c.args);
    EXPECT_EQ(reply.kind, Kind::kCommandError);
    EXPECT_EQ(reply.json, c.reply);
  }
  // The three counts are added so one assertion shows that no consent record, suppression or
  // consent audit row was written.
  EXPECT_EQ(t_.count("SELECT (SELECT count(*) FROM consent_records) + (SELECT count(*) FROM suppression_entries) + "
                     "(SELECT count(*) FROM audit_events WHERE event_category = 'consent')"),
            0);
  EXPECT_EQ(sync_.calls(), 0);
}

TEST_F(ConsentCommands, DecodingFailuresNameTheArgumentAndTheProblem) {
  struct Case {
    const char* name;
    const char* command;
    const char* args;
    const char* message;
  };
  // Type mismatches are reported by the decoder, including an explicit null where a boolean or
  // string is required. "NoInput" sends query instead of the input key the command needs.
  const Case cases[] = {
      {"NullIncludeRemoved", "get_consent_dashboard", R"({"query":{"page":1,"pageSize":50,"includeRemoved":null}})",
       "invalid args `query` for command `get_consent_dashboard`: invalid type: null, expected a boolean"},
      {"PageAsText", "get_consent_dashboard", R"({"query":{"page":"1","pageSize":50}})",
       "invalid args `query` for command `get_consent_dashboard`: invalid type: string \"1\", expected u32"},
      {"OneElementQuery", "get_consent_dashboard", R"({"query":[1]})",
       "invalid args `query` for command `get_consent_dashboard`: invalid length 1, expected struct "
       "ConsentDashboardQuery with 3 elements"},
      {"FourElementQuery", "get_consent_dashboard", R"({"query":[1,50,false,1]})",
       "invalid args `query` for command `get_consent_dashboard`: invalid length 4, expected fewer elements in array"},
      {"NoConfirmed", "reverse_suppression", R"({"input":{"suppressionId":"s1","note":"n"}})",
       "invalid args `input` for command `reverse_suppression`: missing field `confirmed`"},
      {"NoInput", "record_consent", R"({"query":{}})",
       "invalid args `input` for command `record_consent`: command record_consent missing required key input"},
      {"NullPolicy", "save_consent_settings", R"({"input":{"unknownConsentPolicy":null}})",
       "invalid args `input` for command `save_consent_settings`: invalid type: null, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InvokeReply reply = call(c.command, c.args);
    EXPECT_EQ(reply.kind, Kind::kDispatchFailure);
    // Dumping the message as a JSON string adds the surrounding quotes and escapes inner ones, as
    // in the PageAsText case.
    EXPECT_EQ(reply.json, nlohmann::json(c.message).dump());
  }
}

TEST_F(ConsentCommands, SuppressReverseAndTheDashboardAnswerTheirShapes) {
  const auto entry = ok("suppress_destination", R"({"input":{"accountId":"account-1","destination":"+60123456789",
      "reason":"do_not_contact","source":"manual"}})");
  EXPECT_EQ(keys_of(entry), (std::vector<std::string>{"id", "contactId", "contactName", "accountId", "accountName",
                                                       "normalizedDestination", "reason", "source", "createdAt",
                                                       "updatedAt", "removedAt", "reversalCount"}));
  EXPECT_TRUE(entry["removedAt"].is_null());
  const std::string id = entry["id"];
  // Reversing the suppression created just above.
  const auto lifted =
      ok("reverse_suppression", R"({"input":{"suppressionId":")" + id + R"(","note":"asked","confirmed":true}})");
  // Reversal keeps the entry but marks it removed. removedAt and updatedAt share the call's time,
  // and reversalCount rises to 1.
  EXPECT_EQ(lifted["reversalCount"], 1);
  EXPECT_EQ(lifted["removedAt"], lifted["updatedAt"]);

  const auto settings = ok("save_consent_settings", R"({"input":{"unknownConsentPolicy":"warn"}})");
  EXPECT_EQ(keys_of(settings), (std::vector<std::string>{"unknownConsentPolicy", "updatedAt"}));
  EXPECT_EQ(settings["unknownConsentPolicy"], "warn");

  // Two positional elements are accepted although OneElementQuery shows the struct has three, so
  // includeRemoved may be left out; this view leaves out the removed entry.
  const auto active = ok("get_consent_dashboard", R"({"query":[1,50]})");
  EXPECT_EQ(keys_of(active), (std::vector<std::string>{"settings", "summary", "consentRecords", "suppressions",
                                                        "totalConsentRecords", "totalSuppressions", "page",
                                                        "pageSize"}));
  EXPECT_EQ(keys_of(active["summary"]),
            (std::vector<std::string>{"unknown", "optedIn", "optedOut", "activeSuppressions", "optOutSuppressions",
                                      "doNotContactSuppressions", "hardFailureSuppressions"}));
  // The dashboard reports the same settings object that the save returned.
  EXPECT_EQ(active["settings"], settings);
  EXPECT_EQ(active["totalSuppressions"], 0);
  const auto all = ok("get_consent_dashboard", R"({"query":{"page":1,"pageSize":100,"includeRemoved":true}})");
  EXPECT_EQ(all["totalSuppressions"], 1);
  // With includeRemoved, the reversed entry shows up exactly as the reversal reply returned it,
  // and the page size of 100 is accepted.
  EXPECT_EQ(all["suppressions"][0], lifted);
  EXPECT_EQ(all["pageSize"], 100);
}

}  // namespace
}  // namespace lumapost
