// The note and timeline commands through the channel, over the real migrated database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "application/timeline/timeline_test_support.h"
#include "commands/invoke.h"
#include "support/command_replies.h"
#include "support/test_app.h"
#include "support/seed_rows.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;
using nlohmann::ordered_json;

using testing::validation_error;
// Reply text expected whenever a command targets a contact or note it cannot act on. The lifecycle
// test shows that a deleted note is answered this way by update, pin and delete, and that a live
// note is answered this way by restore.
constexpr const char* kNotFound = testing::kNotFoundReply;

// Each test gets a fresh TestApp over the migrated database. SetUp seeds one account and three
// contacts, whose ids are "active", "archived" and "trashed".
class TimelineCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the extra arguments given to seed_contact_sql set the "archived" and "trashed" contacts
    // apart from "active". The lifecycle test loops over all three ids.
    t_.exec(testing::seed_account_sql() + testing::seed_contact_sql("active") +
            testing::seed_contact_sql("archived", "5") + testing::seed_contact_sql("trashed", "5", "6"));
  }

  // Serializes the arguments to JSON text and dispatches the named command through invoke_command,
  // as the channel would. Returns the raw reply, whose kind and json string the refusal tests
  // compare exactly.
  InvokeReply call(std::string_view name, const ordered_json& args) {
    return invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, true}, name, args.dump());
  }
  // Passes the reply and the command name to testing::result_of, giving the result JSON that the
  // success paths inspect.
  ordered_json ok(std::string_view name, const ordered_json& args) {
    return testing::result_of(call(name, args), name);
  }
  // Advances the fake clock 1000 ms before each create, so that successive notes get distinct,
  // later createdAt values. It also makes a note created inside a test newer than any seeded row.
  ordered_json create(const std::string& contact, bool pinned = false, const std::string& body = "Rang back") {
    t_.clock->advance(1000);
    return ok("create_note", {{"input",
                               {{"entityType", "contact"},
                                {"entityId", contact},
                                {"noteType", "call"},
                                {"body", body},
                                {"isPinned", pinned}}}});
  }
  // Sends the query in array form, in this order: scope type, scope id, filter, cursor time,
  // cursor id, limit. Null for both cursor halves asks for the first page.
  ordered_json timeline(const std::string& contact, const std::string& filter, int limit = 100,
                        ordered_json before_at = nullptr, ordered_json before_id = nullptr) {
    return ok("list_timeline", {{"query", {"contact", contact, filter, before_at, before_id, limit}}});
  }
  // Joins each note audit row into one "event|entity type|entity id|time|summary" string. Ordering
  // by rowid keeps insertion order, so a whole lifecycle compares as one vector. The LIKE clause
  // leaves out audit events of other kinds.
  std::vector<std::string> audit_rows() {
    return t_.texts(
        "SELECT event_type || '|' || entity_type || '|' || entity_id || '|' || occurred_at || '|' || "
        "summary_json_redacted FROM audit_events WHERE event_type LIKE 'note.%' ORDER BY rowid");
  }

  testing::TestApp t_;
};

TEST_F(TimelineCommands, NotesWorkOnContactsInEveryLifecycleStateAndEachChangeIsAuditedOnce) {
  for (const std::string contact : {"active", "archived", "trashed"}) {
    SCOPED_TRACE(contact);
    // The body is padded with spaces on both ends. The expected record shows those spaces removed
    // while the inner newline is kept.
    const ordered_json created = create(contact, true, "  Line one\nline two  ");
    const std::string id = created["id"];
    const std::int64_t t0 = created["createdAt"];
    // The dump of ordered_json keeps member order, so this checks both the values and the exact
    // member sequence. A fresh note has updatedAt equal to createdAt and a null deletedAt.
    const std::string expected = R"({"id":")" + id + R"(","entityType":"contact","entityId":")" + contact +
                                 R"(","noteType":"call","body":"Line one\nline two","isPinned":true,"createdAt":)" +
                                 std::to_string(t0) + R"(,"updatedAt":)" + std::to_string(t0) + R"(,"deletedAt":null})";
    EXPECT_EQ(created.dump(), expected);

    // Each step advances the clock by 1 ms, so update, unpin, delete and restore land at t0+1
    // through t0+4, as the audit rows below expect.
    t_.clock->advance(1);
    // The update input has no pin flag, and the note stays pinned from its creation.
    const ordered_json edited = ok("update_note", {{"input", {{"id", id}, {"noteType", "meeting"}, {"body", "Met"}}}});
    EXPECT_EQ(edited["isPinned"], true);
    t_.clock->advance(1);
    ok("set_note_pinned", {{"input", {{"id", id}, {"isPinned", false}}}});
    t_.clock->advance(1);
    const ordered_json deleted = ok("delete_note", {{"input", {{"id", id}, {"confirmed", true}}}});
    EXPECT_EQ(deleted["deletedAt"], t0 + 3);
    // The note stays unpinned from the set_note_pinned call, because deleting does not change the
    // flag.
    EXPECT_EQ(deleted["isPinned"], false);

    // Once the note is deleted, editing, pinning and deleting it again are all answered as not
    // found.
    const std::vector<std::pair<const char*, ordered_json>> refused = {
        {"update_note", {{"input", {{"id", id}, {"noteType", "call"}, {"body", "x"}}}}},
        {"set_note_pinned", {{"input", {{"id", id}, {"isPinned", true}}}}},
        {"delete_note", {{"input", {{"id", id}, {"confirmed", true}}}}},
    };
    for (const auto& [name, args] : refused) EXPECT_EQ(call(name, args).json, kNotFound) << name;

    t_.clock->advance(1);
    // Restore is accepted with confirmed false. Delete with confirmed false is refused in the
    // validation test.
    const ordered_json restored = ok("restore_note", {{"input", {{"id", id}, {"confirmed", false}}}});
    EXPECT_EQ(restored["deletedAt"], nullptr);
    EXPECT_EQ(restored["isPinned"], false);
    EXPECT_EQ(restored["updatedAt"], t0 + 4);
    // A second restore finds no deleted note to act on.
    EXPECT_EQ(call("restore_note", {{"input", {{"id", id}, {"confirmed", false}}}}).json, kNotFound);

    const std::string tail = "|contact|" + contact + "|";
    // The audit summary carries only the note id, never the body.
    const std::string summary = R"(|{"noteId":")" + id + "\"}";
    const std::vector<std::string> expected_audit = {
        "note.created" + tail + std::to_string(t0) + summary,
        "note.updated" + tail + std::to_string(t0 + 1) + summary,
        "note.unpinned" + tail + std::to_string(t0 + 2) + summary,
        "note.deleted" + tail + std::to_string(t0 + 3) + summary,
        "note.restored" + tail + std::to_string(t0 + 4) + summary,
    };
    std::vector<std::string> rows = audit_rows();
    // The audit table keeps rows from earlier loop iterations, so only the last five rows are
    // compared. The min call avoids erasing past begin() when fewer than five rows exist, which
    // lets the comparison fail normally. Turning the pin off is audited as note.unpinned.
    rows.erase(rows.begin(), rows.end() - std::min<std::ptrdiff_t>(rows.size(), 5));
    EXPECT_EQ(rows, expected_audit);
  }
}

TEST_F(TimelineCommands, RefusedNoteInputAnswersItsValidationText) {
  // Gives the update_note case an existing note, so that the length rule is reached rather than
  // the lookup.
  const std::string id = create("active")["id"];
  struct Case {
    const char* command;
    ordered_json input;
    const char* detail;
  };
  // Each case trips exactly one rule. "Contact" with a capital letter is refused as a scope, so
  // scope matching is case-sensitive. A body of only whitespace counts as empty once trimmed, and
  // 10001 characters is one past the limit. delete_note checks confirmation before looking up the
  // id, so even an unknown id gets the validation text.
  const Case cases[] = {
      {"create_note",
       {{"entityType", "Contact"}, {"entityId", "active"}, {"noteType", "call"}, {"body", "x"}, {"isPinned", false}},
       "invalid timeline scope"},
      {"create_note",
       {{"entityType", "contact"},
        {"entityId", "active"},
        {"noteType", "follow_up"},
        {"body", "x"},
        {"isPinned", false}},
       "invalid note type"},
      {"create_note",
       {{"entityType", "contact"}, {"entityId", "active"}, {"noteType", "call"}, {"body", " \n "}, {"isPinned", false}},
       "note body must contain 1 to 10000 characters"},
      {"update_note",
       {{"id", id}, {"noteType", "call"}, {"body", std::string(10'001, 'a')}},
       "note body must contain 1 to 10000 characters"},
      {"delete_note", {{"id", "no-such-note"}, {"confirmed", false}}, "note deletion requires confirmation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    EXPECT_EQ(call(c.command, {{"input", c.input}}).json, validation_error(c.detail));
  }
  // An otherwise valid array-form input naming an unknown contact gets the not-found reply, not a
  // validation error.
  EXPECT_EQ(call("create_note", {{"input", {"contact", "nobody", "call", "x", false}}}).json, kNotFound);
}

TEST_F(TimelineCommands, NoteRecordsDecodeStrictlyInObjectAndArrayForm) {
  // A wrongly typed member fails while the arguments are decoded, so the reply kind is
  // kDispatchFailure rather than a validation error. The text names both the argument and the
  // command.
  const InvokeReply integer = call(
      "create_note",
      {{"input",
        {{"entityType", "contact"}, {"entityId", "active"}, {"noteType", "call"}, {"body", "x"}, {"isPinned", 1}}}});
  EXPECT_EQ(integer.kind, Kind::kDispatchFailure);
  EXPECT_EQ(integer.json,
            "\"invalid args `input` for command `create_note`: invalid type: integer `1`, expected a boolean\"");
  const InvokeReply null_flag = call("set_note_pinned", {{"input", {{"id", "n"}, {"isPinned", nullptr}}}});
  EXPECT_EQ(null_flag.json,
            "\"invalid args `input` for command `set_note_pinned`: invalid type: null, expected a boolean\"");
  // In array form, the element count must match the struct exactly. With too few elements the text
  // states the count required; with too many it asks for fewer elements.
  const InvokeReply short_array = call("update_note", {{"input", {"n", "call"}}});
  EXPECT_EQ(short_array.json,
            "\"invalid args `input` for command `update_note`: invalid length 2, expected struct "
            "UpdateNoteInput with 3 elements\"");
  const InvokeReply long_array = call("delete_note", {{"input", {"n", true, true}}});
  EXPECT_EQ(long_array.json,
            "\"invalid args `input` for command `delete_note`: invalid length 3, expected fewer elements in array\"");
  // Object form has no default for confirmed, so leaving it out is refused.
  const InvokeReply missing = call("restore_note", {{"input", {{"id", "n"}}}});
  EXPECT_EQ(missing.json, "\"invalid args `input` for command `restore_note`: missing field `confirmed`\"");

  t_.clock->advance(1000);
  // Array form maps elements to entityType, entityId, noteType, body and isPinned in that order.
  ordered_json from_array = ok("create_note", {{"input", {"contact", "active", "general", "Same", false}}});
  t_.clock->advance(1000);
  // Keys in any order, plus an unknown "extra" key, decode to the same record, so object form
  // ignores members it does not know.
  ordered_json from_object = ok("create_note", {{"input",
                                                 {{"isPinned", false},
                                                  {"body", "Same"},
                                                  {"extra", 1},
                                                  {"noteType", "general"},
                                                  {"entityId", "active"},
                                                  {"entityType", "contact"}}}});
  // Id and timestamps differ between the two notes, since the clock moved between them. They are
  // removed so the remaining members can be compared.
  for (ordered_json* note : {&from_array, &from_object}) {
    note->erase("id");
    note->erase("createdAt");
    note->erase("updatedAt");
  }
  EXPECT_EQ(from_array, from_object);
}

TEST_F(TimelineCommands, TimelineShowsEverySourceAndItsGroups) {
  // Seeds one row of every source for the "active" contact, each tagged with the suffix "a".
  t_.exec(testing::every_source_sql("active", "a", "+60111111111"));
  const ordered_json all = timeline("active", "all");
  std::vector<std::string> ids;
  for (const auto& event : all["data"]) ids.push_back(event["id"]);
  // Event ids are "<source>:<row id>", except tag events, which also carry the contact id. The
  // list is newest first.
  EXPECT_EQ(ids, (std::vector<std::string>{"note:note-a", "audit:audit-a", "consent:consent-a", "task:task-a",
                                           "stage:history-a", "campaign:recipient-a", "tag:active:tag-a"}));
  // A note event uses "note.<noteType>" as its type and its body as the summary. Its occurredAt is
  // the note's updatedAt (7000), not its createdAt (6500), and it embeds the whole note.
  EXPECT_EQ(all["data"][0].dump(),
            R"({"id":"note:note-a","eventType":"note.call","group":"note","summary":"Rang back a","occurredAt":7000,)"
            R"("note":{"id":"note-a","entityType":"contact","entityId":"active","noteType":"call",)"
            R"("body":"Rang back a","isPinned":true,"createdAt":6500,"updatedAt":7000,"deletedAt":null}})");
  // Events that are not notes carry note null. This audit row also has a null summary.
  EXPECT_EQ(all["data"][1].dump(),
            R"({"id":"audit:audit-a","eventType":"contact.updated","group":"audit","summary":null,)"
            R"("occurredAt":6000,"note":null})");

  // The crm filter keeps only the stage and tag events, both reported under group "crm". A last
  // page has hasMore false and both cursor members null.
  const ordered_json crm = timeline("active", "crm");
  EXPECT_EQ(crm.dump(),
            R"({"data":[{"id":"stage:history-a","eventType":"deal.stage_changed","group":"crm",)"
            R"("summary":"Deal deal-a · Won","occurredAt":3000,"note":null},)"
            R"({"id":"tag:active:tag-a","eventType":"tag.added","group":"crm","summary":"Tag a",)"
            R"("occurredAt":1000,"note":null}],"hasMore":false,"nextBeforeOccurredAt":null,"nextBeforeId":null})");

  // A 200-character body is cut to 180 characters in the summary, while the embedded note keeps
  // the full body.
  const std::string body(200, 'b');
  create("active", false, body);
  // With limit 1 only the newly created note is returned, since the clock put it after every
  // seeded row. The seeded note is still left, so hasMore is true.
  const ordered_json notes = timeline("active", "note", 1);
  EXPECT_EQ(notes["data"][0]["summary"], std::string(180, 'b'));
  EXPECT_EQ(notes["data"][0]["note"]["body"], body);
  EXPECT_EQ(notes["hasMore"], true);
}

TEST_F(TimelineCommands, PagingTwoHundredFiftyEventsReturnsEachOnceNewestFirst) {
  std::string sql;
  for (int i = 0; i < 250; ++i) {
    // occurred_at is 10 + i/2, so events come in pairs that share a timestamp. For example, i=248
    // and i=249 both get 134. Ordering within a pair therefore depends on the id.
    sql +=
        "INSERT INTO audit_events (id, workspace_id, event_type, entity_type, entity_id, actor_type, occurred_at) "
        "VALUES ('e" +
        std::to_string(1000 + i) +
        "', 'local', 'contact.updated', 'contact', 'active', "
        "'local_user', " +
        std::to_string(10 + i / 2) + ");";
  }
  t_.exec(sql);
  std::vector<std::string> seen;
  ordered_json before_at = nullptr;
  ordered_json before_id = nullptr;
  // 250 events in pages of 100 give sizes 100, 100 and 50. Each page's next-cursor values are fed
  // into the following request.
  for (int expected_size : {100, 100, 50}) {
    const ordered_json page = timeline("active", "audit", 100, before_at, before_id);
    ASSERT_EQ(page["data"].size(), static_cast<std::size_t>(expected_size));
    for (const auto& event : page["data"]) seen.push_back(event["id"]);
    // hasMore is true on the two full pages here, since the events run out exactly on the 50-event
    // page.
    EXPECT_EQ(page["hasMore"], expected_size == 100);
    before_at = page["nextBeforeOccurredAt"];
    before_id = page["nextBeforeId"];
  }
  EXPECT_EQ(before_at, nullptr);
  EXPECT_EQ(before_id, nullptr);
  std::vector<std::string> newest_first;
  // Ids of equal length sort as numbers do, so e1249 comes first and each id appears exactly once.
  for (int i = 249; i >= 0; --i) newest_first.push_back("audit:e" + std::to_string(1000 + i));
  EXPECT_EQ(seen, newest_first);
}

TEST_F(TimelineCommands, RefusedTimelineQueriesAnswerTheirTexts) {
  struct Case {
    ordered_json query;
    std::string reply;
  };
  // Builds the decode-failure text, which differs from the validation replies that come after
  // decoding succeeds.
  auto fault = [](const std::string& reason) {
    return "\"invalid args `query` for command `list_timeline`: " + reason + "\"";
  };
  // The page size must be 1 to 100, so 0 and 101 are refused. A cursor given by only one of its
  // halves is incomplete. In object form the cursor time may be left out, and that reaches the
  // same validation rather than a missing-field error. A negative limit fails to decode as u32,
  // and the array must have exactly six elements.
  const Case cases[] = {
      {{"contact", "active", "everything", nullptr, nullptr, 10}, validation_error("invalid timeline filter")},
      {{"contact", "active", "all", nullptr, nullptr, 0}, validation_error("invalid timeline page size")},
      {{"contact", "active", "all", nullptr, nullptr, 101}, validation_error("invalid timeline page size")},
      {{"contact", "active", "all", 5, nullptr, 10}, validation_error("timeline cursor is incomplete")},
      {{{"entityType", "contact"}, {"entityId", "active"}, {"filter", "all"}, {"beforeId", "audit:x"}, {"limit", 10}},
       validation_error("timeline cursor is incomplete")},
      {{"conversation", "active", "all", nullptr, nullptr, 10}, validation_error("invalid timeline scope")},
      {{"contact", "nobody", "all", nullptr, nullptr, 10}, kNotFound},
      {{"contact", "active", "all", nullptr, nullptr, -1}, fault("invalid value: integer `-1`, expected u32")},
      {{"contact", "active", "all", nullptr, nullptr},
       fault("invalid length 5, expected struct TimelineQuery with 6 "
             "elements")},
      {{"contact", "active", "all", nullptr, nullptr, 10, 1},
       fault("invalid length 7, expected fewer elements in "
             "array")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.dump());
    EXPECT_EQ(call("list_timeline", {{"query", c.query}}).json, c.reply);
  }
  // The seeded rows alone give the "active" contact no events, so this returns an empty page. It
  // also shows that 100 is accepted as a page size.
  EXPECT_EQ(ok("list_timeline", {{"query", {"contact", "active", "all", nullptr, nullptr, 100}}}).dump(),
            R"({"data":[],"hasMore":false,"nextBeforeOccurredAt":null,"nextBeforeId":null})");
}

}  // namespace
}  // namespace lumapost
