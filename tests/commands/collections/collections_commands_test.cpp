// The tag and lead-source commands through the channel, over the real migrated database.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "commands/invoke.h"
#include "fakes/fake_contact_sync_pass.h"
#include "support/command_replies.h"
#include "support/test_app.h"
#include "support/seed_rows.h"

namespace lumapost {
namespace {

using testing::error_reply;
using testing::validation_error;
using Kind = InvokeReply::Kind;

// Each test gets its own fixture, so t_ starts with a fresh app state. ok advances t_'s clock by
// one second after every successful call, so rows written by consecutive calls get distinct times.
class CollectionCommands : public ::testing::Test {
 protected:
  // Hands raw JSON text straight to the dispatcher. This lets tests send inputs an ordered_json
  // cannot hold, such as a repeated member or a positional array written by hand.
  InvokeReply call(std::string_view name, std::string_view args) {
    return invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, true}, name, args);
  }
  // dump() keeps ordered_json's insertion order, so members reach the command in the order the
  // test wrote them.
  InvokeReply send(std::string_view name, const nlohmann::ordered_json& args) { return call(name, args.dump()); }
  // The result of a call that must succeed, with its keys in the order written.
  nlohmann::ordered_json ok(std::string_view name, const nlohmann::ordered_json& args) {
    // The label combines the command name and its dumped args, so a failed call shows which
    // request produced it.
    auto result = testing::result_of(send(name, args), std::string(name) + " " + args.dump());
    // Advancing after the call means a row written during the call is stamped 1000 ms before
    // now_ms(). For example, a tag saved at t is read back against now_ms() - 1000 = t.
    t_.clock->advance(1000);
    return result;
  }
  // event_type|entity_id|summary of every audit row but the desktop's, oldest first.
  std::vector<std::string> audit() {
    // Each row comes back as one joined string in insertion order, so a test can compare the whole
    // audit trail with a single vector.
    return t_.texts("SELECT event_type || '|' || entity_id || '|' || summary_json_redacted FROM audit_events "
                    "ORDER BY rowid");
  }
  // Goes through ok, so each helper call advances the clock and writes a tag.saved audit row.
  // Later tests count that row as rows[0].
  std::string tag(const std::string& name) {
    return ok("save_tag", {{"input", {{"name", name}, {"color", "#16a34a"}}}})["id"];
  }

  testing::TestApp t_;
};

// The detail text is the only part that differs between the conflict cases.
std::string conflict(const std::string& detail) { return error_reply("CONFLICT", "errors.conflict", detail); }
// A missing record carries an empty detail.
std::string not_found() { return error_reply("NOT_FOUND", "errors.notFound", ""); }

// Iterating an ordered_json yields keys in insertion order, which is what lets tests assert a
// reply's key order.
std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Only the three custom sources are inserted here. The two built-ins in the expected replies are
// not seeded by this test, and s-z is archived by setting archived_at.
TEST_F(CollectionCommands, ListsActiveSourcesBuiltInsFirstThenByNameIgnoringCase) {
  t_.exec(
      "INSERT INTO lead_sources(id,workspace_id,name,is_builtin,created_at) VALUES"
      "('s-b','local','beta',0,1),('s-a','local','Alpha',0,1),('s-z','local','zeta',0,1);"
      "UPDATE lead_sources SET archived_at = 5 WHERE id = 's-z';");
  // Left without brackets so the same text is the start of both the active-only and the full
  // reply.
  constexpr const char* kActive =
      R"({"id":"source-import","name":"Contact import","sourceKey":"import","isBuiltin":true,"isArchived":false},)"
      R"({"id":"source-manual","name":"Manual entry","sourceKey":"manual","isBuiltin":true,"isArchived":false},)"
      R"({"id":"s-a","name":"Alpha","sourceKey":null,"isBuiltin":false,"isArchived":false},)"
      R"({"id":"s-b","name":"beta","sourceKey":null,"isBuiltin":false,"isArchived":false})";

  InvokeReply active = call("list_lead_sources", R"({"includeArchived":false})");
  ASSERT_EQ(active.kind, Kind::kResult) << active.json;
  EXPECT_EQ(active.json, std::string("[") + kActive + "]");

  // The archived source appears only when includeArchived is true, after the active ones, with
  // isArchived true.
  InvokeReply all = call("list_lead_sources", R"({"includeArchived":true})");
  ASSERT_EQ(all.kind, Kind::kResult) << all.json;
  EXPECT_EQ(all.json, std::string("[") + kActive +
                          R"(,{"id":"s-z","name":"zeta","sourceKey":null,"isBuiltin":false,"isArchived":true}])");
}

// An empty object and a string value both fail at decoding, before the command runs. The flag
// therefore has no default and is not coerced from text.
TEST_F(CollectionCommands, TheFlagMustBeABoolean) {
  for (const char* args : {R"({})", R"({"includeArchived":"yes"})"}) {
    InvokeReply reply = call("list_lead_sources", args);
    EXPECT_EQ(reply.kind, Kind::kDispatchFailure) << args;
    EXPECT_NE(reply.json.find("invalid args `includeArchived` for command `list_lead_sources`"), std::string::npos)
        << reply.json;
  }
}

TEST_F(CollectionCommands, SaveTagAnswersTheTrimmedTagAndRefusesBadFieldsWithTheirTexts) {
  // Whitespace is trimmed from both name and color, but the color keeps its mixed case
  // ("#1A2b3C").
  const auto saved = ok("save_tag", {{"input", {{"name", "  Wholesale "}, {"color", " #1A2b3C "}}}});
  const std::string id = saved["id"];
  EXPECT_EQ(saved.dump(), R"({"id":")" + id + R"(","name":"Wholesale","color":"#1A2b3C","category":null,)"
                          R"("usageCount":0,"createdAt":)" + std::to_string(t_.clock->now_ms() - 1000) + "}");

  struct Case {
    nlohmann::ordered_json input;
    std::string error;
  };
  // "WHOLESALE" clashes with the saved "Wholesale", so name uniqueness ignores case. " " trims to
  // empty. "#12345" has five digits. The 61-character category is one over its limit. An unknown
  // id gives NOT_FOUND instead of creating a tag.
  const Case cases[] = {
      {{{"name", "WHOLESALE"}, {"color", "#000000"}}, conflict("a collection with this name already exists")},
      {{{"name", " "}, {"color", "#000000"}}, validation_error("tag name is required and limited to 80 characters")},
      {{{"name", "Retail"}, {"color", "#12345"}}, validation_error("tag color must be a six-digit hex color")},
      {{{"name", "Retail"}, {"color", "#123456"}, {"category", std::string(61, 'c')}},
       validation_error("tag category is limited to 60 characters")},
      {{{"id", "no-such-tag"}, {"name", "Retail"}, {"color", "#123456"}}, not_found()},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE prints the dumped input with any failure in this iteration.
    SCOPED_TRACE(c.input.dump());
    const InvokeReply reply = send("save_tag", nlohmann::ordered_json{{"input", c.input}});
    EXPECT_EQ(reply.kind, Kind::kCommandError);
    EXPECT_EQ(reply.json, c.error);
  }
  // A repeated member keeps its last value.
  const InvokeReply repeated = call("save_tag", R"({"input":{"name":"x","name":"Retail","color":"#123456"}})");
  // The duplicate key has to be written in raw text because ordered_json cannot hold two members
  // with the same name.
  ASSERT_EQ(repeated.kind, Kind::kResult) << repeated.json;
  EXPECT_NE(repeated.json.find(R"("name":"Retail")"), std::string::npos);
  // Exactly two audit rows exist, one for each successful save, both with an empty summary. None
  // of the refused cases wrote a row.
  EXPECT_EQ(audit(), (std::vector<std::string>{"tag.saved|" + id + "|{}",
                                               "tag.saved|" + nlohmann::json::parse(repeated.json)["id"].get<std::string>() +
                                                   "|{}"}));
}

TEST_F(CollectionCommands, ListTagsPagesByNameWithItsDefaultsAndBounds) {
  // Each tag() call saves one tag and advances the clock.
  for (const char* name : {"beta", "Alpha", "50% off", "a_b", "axb"}) tag(name);
  const auto page = ok("list_tags", {{"query", nlohmann::ordered_json::object()}});
  // An empty query object takes the defaults: page 1 with 25 per page. The four reply keys come in
  // this order.
  EXPECT_EQ(keys_of(page), (std::vector<std::string>{"data", "page", "pageSize", "total"}));
  EXPECT_EQ(page["page"], 1);
  EXPECT_EQ(page["pageSize"], 25);
  EXPECT_EQ(page["total"], 5);
  std::vector<std::string> names;
  for (const auto& t : page["data"]) names.push_back(t["name"]);
  // The order shows that sorting ignores case. By raw bytes "Alpha" would come first, since 'A' is
  // 65 and 'a' is 97. Lowercased, "a_b" comes before "alpha" because '_' (95) sorts below 'l'
  // (108), and "50% off" leads because '5' (53) is below every letter.
  EXPECT_EQ(names, (std::vector<std::string>{"50% off", "a_b", "Alpha", "axb", "beta"}));
  EXPECT_EQ(keys_of(page["data"][0]),
            (std::vector<std::string>{"id", "name", "color", "category", "usageCount", "createdAt"}));

  struct Case {
    std::string query;
    std::string answer;  // the names found, or the error
  };
  // "50%" and "a_b" each find exactly one tag, so % and _ match literally; as wildcards, "a_b"
  // would also match "axb". The query may also be a positional array. ["", true, 2, 4] yields only
  // the fifth name, "beta", which fits page 2 of size 4. A search of 121 spaces is refused as too
  // long instead of being trimmed to the empty search that "" shows is accepted.
  const Case cases[] = {
      {R"({"search":"50%"})", "50% off"},
      {R"({"search":"a_b"})", "a_b"},
      {R"(["ALP"])", "Alpha"},
      {R"(["", true, 2, 4])", "beta"},
      {R"({"page":0})", validation_error("page bounds are invalid")},
      {R"({"pageSize":101})", validation_error("page bounds are invalid")},
      {R"({"search":")" + std::string(121, ' ') + R"("})", validation_error("search is too long")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const InvokeReply reply = call("list_tags", R"({"query":)" + c.query + "}");
    // Refused queries are compared by their whole error reply. Successful ones are compared by the
    // names they found.
    if (reply.kind != Kind::kResult) {
      EXPECT_EQ(reply.json, c.answer);
      continue;
    }
    std::string found;
    const auto listed = nlohmann::json::parse(reply.json);
    // Names are concatenated, so a case expecting one name also fails if any extra tag matches.
    for (const auto& t : listed["data"]) found += t["name"].get<std::string>();
    EXPECT_EQ(found, c.answer);
  }
  // An explicit null page is a decoding failure; it is not treated as a missing member that falls
  // back to the default.
  const InvokeReply null_page = call("list_tags", R"({"query":{"page":null}})");
  EXPECT_EQ(null_page.kind, Kind::kDispatchFailure);
  EXPECT_NE(null_page.json.find("invalid args `query` for command `list_tags`: invalid type: null"),
            std::string::npos)
      << null_page.json;
}

TEST_F(CollectionCommands, MembershipChangesCountWhatTheyChangedAndMembersAreListedByName) {
  const std::string vip = tag("VIP");
  // c2 gets two phones, and only p2 is marked primary even though p1 was created first.
  t_.exec(testing::seed_contact_sql("c1") + testing::seed_contact_sql("c2") + testing::seed_contact_sql("c3") +
          "UPDATE contacts SET display_name = 'zed' WHERE id = 'c1';"
          "UPDATE contacts SET display_name = 'Amy', company = 'Acme' WHERE id = 'c2';"
          "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, "
          "created_at) VALUES ('p1', 'c2', 'phone', '+6011', '+6011', 0, 1), ('p2', 'c2', 'phone', '+6022', '+6022', 1, "
          "2);");
  // The list repeats c2 and includes an id that matches no contact.
  const nlohmann::ordered_json add = {
      {"input", {{"collectionId", vip}, {"contactIds", {"c1", "c2", "c2", "nope"}}, {"action", "add"},
                 {"confirmed", true}}}};
  // Only c1 and c2 count: the duplicate is counted once and "nope" adds nothing. Repeating the
  // same add changes nothing and answers 0.
  EXPECT_EQ(send("change_tag_membership", add).json, R"({"affected":2})");
  EXPECT_EQ(send("change_tag_membership", add).json, R"({"affected":0})");
  const auto rows = audit();
  // rows[0] is the tag.saved row from tag("VIP"). Each add writes its own row with its count, even
  // when that count is 0.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "tag.membership_add|" + vip + R"(|{"affected":2})");
  EXPECT_EQ(rows[2], "tag.membership_add|" + vip + R"(|{"affected":0})");

  nlohmann::ordered_json too_many = add;
  // 501 copies of one id are still refused, so the 500 limit applies to the list as sent, before
  // duplicates are collapsed.
  too_many["input"]["contactIds"] = std::vector<std::string>(501, "c1");
  EXPECT_EQ(send("change_tag_membership", too_many).json,
            validation_error("membership changes require 1 to 500 contacts"));

  // Soft-deleting c1 removes it from the member list, leaving a total of 1. The phone shown is the
  // primary p2 ("+6022"), not the earlier p1.
  t_.exec("UPDATE contacts SET deleted_at = 5 WHERE id = 'c1'");
  const InvokeReply members =
      send("list_tag_contacts", nlohmann::ordered_json{{"query", {{"collectionId", vip}, {"page", 1}, {"pageSize", 10}}}});
  EXPECT_EQ(members.json, R"({"data":[{"id":"c2","displayName":"Amy","company":"Acme","phone":"+6022",)"
                          R"("consentState":"unknown"}],"page":1,"pageSize":10,"total":1})");
  // The usage count likewise leaves out the deleted c1.
  EXPECT_EQ(ok("list_tags", {{"query", {{"search", "VIP"}}}})["data"][0]["usageCount"], 1);
  // "x" matches no tag, yet page 0 is rejected first, so bounds are checked before the tag is
  // looked up.
  EXPECT_EQ(call("list_tag_contacts", R"({"query":{"collectionId":"x","page":0,"pageSize":10}})").json,
            validation_error("contact query bounds are invalid"));

  EXPECT_EQ(send("delete_tag", nlohmann::ordered_json{{"input", {{"id", vip}, {"confirmed", false}}}}).json,
            validation_error("destructive operation requires confirmation"));
  EXPECT_EQ(send("delete_tag", nlohmann::ordered_json{{"input", {{"id", vip}, {"confirmed", true}}}}).json, "null");
  // The confirmed delete also removes the tag's membership rows; the whole contact_tags table is
  // checked because this was the only tag.
  EXPECT_EQ(t_.count("SELECT count(*) FROM contact_tags"), 0);
  EXPECT_EQ(audit().back(), "tag.deleted|" + vip + "|{}");
}

TEST_F(CollectionCommands, LeadSourcesAreCreatedRenamedAndArchivedWithOneSyncPassPerCommittedChange) {
  // The fake counts contact sync passes for the rest of the test and records whether any ran while
  // a lock was held.
  testing::FakeContactSyncPass sync;
  const auto created = ok("save_lead_source", {{"input", {{"name", " Walk-in "}}}});
  const std::string id = created["id"];
  EXPECT_EQ(created.dump(),
            R"({"id":")" + id + R"(","name":"Walk-in","sourceKey":null,"isBuiltin":false,"isArchived":false})");
  // A successful archive replies with JSON null.
  EXPECT_EQ(send("archive_lead_source", nlohmann::ordered_json{{"input", {{"id", id}, {"confirmed", true}}}}).json,
            "null");
  const auto renamed = ok("save_lead_source", {{"input", {{"id", id}, {"name", "Walk in"}}}});
  // Renaming the source archived just above reports it as not archived, so a rename also restores
  // it.
  EXPECT_EQ(renamed["isArchived"], false);
  EXPECT_EQ(renamed["name"], "Walk in");
  // One pass per committed change (create, archive, rename), and none of them ran under the lock.
  EXPECT_EQ(sync.calls(), 3);
  EXPECT_EQ(sync.calls_under_lock(), 0);

  struct Case {
    const char* command;
    std::string input;
    std::string error;
  };
  // "WALK IN" clashes with "Walk in" ignoring case. In the last case the unknown id gets the
  // confirmation error instead of NOT_FOUND, so confirmation is checked before the lookup.
  const Case cases[] = {
      {"save_lead_source", R"({"name":"   "})", validation_error("lead source name must contain 1 to 80 characters")},
      {"save_lead_source", R"({"name":"WALK IN"})", conflict("a lead source with this name already exists")},
      {"save_lead_source", R"({"id":"source-manual","name":"Manual"})",
       conflict("built-in lead sources cannot be renamed")},
      {"save_lead_source", R"({"id":"missing","name":"Manual"})", not_found()},
      {"archive_lead_source", R"({"id":"source-import","confirmed":true})",
       conflict("built-in lead sources cannot be archived")},
      {"archive_lead_source", R"(["missing",false])", validation_error("lead source archival requires confirmation")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(call(c.command, R"({"input":)" + c.input + "}").json, c.error);
  }
  std::string seed;
  // The 97 rows added here, plus "Walk in" and the two built-ins, make 100 active sources, so "One
  // more" is refused.
  for (int i = 0; i < 97; ++i) {
    seed += "INSERT INTO lead_sources (id, workspace_id, name, created_at) VALUES ('s" + std::to_string(i) +
            "', 'local', 'Source " + std::to_string(i) + "', 1);";
  }
  t_.exec(seed);
  EXPECT_EQ(call("save_lead_source", R"({"input":{"name":"One more"}})").json,
            validation_error("lead sources are limited to 100 active entries"));

  // Neither the refusals nor tag changes run a pass.
  tag("VIP");
  // Still three passes: the refused calls and the tag save ran none.
  EXPECT_EQ(sync.calls(), 3);
  // Only the three committed changes wrote lead-source audit rows; none of the refusals did.
  EXPECT_EQ(t_.count("SELECT count(*) FROM audit_events WHERE entity_type = 'lead_source'"), 3);
}

TEST_F(CollectionCommands, LeadSourceInputsDecodeFromObjectsOrFullArrays) {
  struct Case {
    const char* command;
    const char* input;
    const char* reason;
  };
  // The array form must have exactly the struct's element count, shorter or longer. The object
  // form rejects a missing confirmed because that member has no default.
  const Case cases[] = {
      {"save_lead_source", R"(["only"])", "invalid length 1, expected struct SaveLeadSourceInput with 2 elements"},
      {"save_lead_source", R"([null,"a","b"])", "invalid length 3, expected fewer elements in array"},
      {"archive_lead_source", R"({"id":"x"})", "missing field `confirmed`"},
      {"archive_lead_source", R"(["x"])", "invalid length 1, expected struct LeadSourceActionInput with 2 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const InvokeReply reply = call(c.command, std::string(R"({"input":)") + c.input + "}");
    EXPECT_EQ(reply.kind, Kind::kDispatchFailure);
    // A dispatch failure is a JSON string naming the argument, the command and the decoder's
    // reason.
    EXPECT_EQ(reply.json, std::string("\"invalid args `input` for command `") + c.command + "`: " + c.reason + "\"");
  }
  // A positional [id, name] with a null id creates a new source.
  const InvokeReply from_array = call("save_lead_source", R"({"input":[null,"Fair"]})");
  ASSERT_EQ(from_array.kind, Kind::kResult) << from_array.json;
  EXPECT_NE(from_array.json.find(R"("name":"Fair")"), std::string::npos);
}

}  // namespace
}  // namespace lumapost
