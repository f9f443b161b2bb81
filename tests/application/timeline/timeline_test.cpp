/*
 * Drives query_timeline_page against a migrated database whose rows are inserted as raw SQL, and
 * checks the merged events of one contact. The cases cover: every source merged newest first, each
 * filter's group, how campaign sends are dated, note events following note creation, edit and
 * deletion, cursor paging over tied times, when has_more is set, the order of the query checks,
 * and which contacts are served. Each TEST_F starts from the fixture's seeded account and the
 * contacts contact-1 and contact-2, and every page is read through page(), which turns an error
 * into a failed expectation and an empty page.
 */
#include "application/timeline/timeline.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "application/timeline/notes.h"
#include "application/timeline/scope.h"
#include "application/timeline/timeline_test_support.h"
#include "support/expected_matchers.h"

namespace lumapost::timeline {
namespace {

using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::seed_campaign_sql;
using ::lumapost::testing::seed_contact_sql;
using ::lumapost::testing::seed_recipient_sql;

// Fields in TimelineQuery order: scope type, scope id, filter, cursor time, cursor id, limit; the
// cursor starts empty, and the default limit of 100 is the largest the checks below accept.
TimelineQuery query_of(std::string filter, std::uint32_t limit = 100) {
  return {"contact", "contact-1", std::move(filter), std::nullopt, std::nullopt, limit};
}

std::vector<std::string> ids_of(const TimelinePage& page) {
  std::vector<std::string> ids;
  for (const auto& event : page.data) ids.push_back(event.id);
  return ids;
}

class Timeline : public ::lumapost::testing::TimelineDbTest {
 protected:
  void SetUp() override {
    TimelineDbTest::SetUp();
    exec(seed_contact_sql("contact-1") + seed_contact_sql("contact-2"));
  }

  // On an error the test is marked failed and a default page is returned, so later expectations
  // report mismatches rather than crash.
  TimelinePage page(const TimelineQuery& query) {
    auto result = query_timeline_page(*db_, query);
    EXPECT_THAT(result, IsOk());
    return result ? *result : TimelinePage{};
  }

  // The values are spliced into the SQL text, so ids and contacts must hold no single quote; the
  // event defaults to contact-1.
  void seed_audit_event(const std::string& id, std::int64_t at, const std::string& contact = "contact-1") {
    exec(
        "INSERT INTO audit_events (id, workspace_id, event_type, entity_type, entity_id, actor_type, occurred_at) "
        "VALUES ('" +
        id + "', 'local', 'contact.updated', 'contact', '" + contact + "', 'local_user', " + std::to_string(at) + ")");
  }
};

TEST_F(Timeline, AllHoldsOneEventOfEachSourceNewestFirstAndNothingOfOtherContacts) {
  seed_every_source("contact-1", "a", "+60111111111");
  // contact-2 gets the same seven sources, so any row of its leaking into contact-1's page would
  // break the exact match below.
  seed_every_source("contact-2", "b", "+60122222222");
  // Hidden: a deleted task, a deleted note, and a note keyed to another kind of record.
  exec(
      "INSERT INTO tasks (id, workspace_id, title, contact_id, due_at, due_timezone, status, created_at, updated_at, "
      "deleted_at) VALUES ('task-gone', 'local', 'Gone', 'contact-1', 1, 'UTC', 'open', 1, 9000, 9000);"
      "INSERT INTO notes (id, workspace_id, entity_type, entity_id, note_type, body, is_pinned, created_at, "
      "updated_at, deleted_at) VALUES ('note-gone', 'local', 'contact', 'contact-1', 'call', 'Gone', 0, 1, 9000, "
      "9000), ('note-other', 'local', 'conversation', 'contact-1', 'call', 'Other', 0, 1, 9000, NULL)");

  // Pinned, created at 6500 and updated at 7000; the note event below is dated 7000, the update
  // time.
  const Note note{"note-a", "contact", "contact-1", "call", "Rang back a", true, 6500, 7000, std::nullopt};
  // Strictly newest first, 7000 down to 1000; each id is the source prefix and the row id, the tag
  // event's id joins the contact and tag ids, and the audit event has no summary.
  const std::vector<TimelineEvent> expected = {
      {"note:note-a", "note.call", "note", "Rang back a", 7000, note},
      {"audit:audit-a", "contact.updated", "audit", std::nullopt, 6000, std::nullopt},
      {"consent:consent-a", "consent.opted_in", "consent", "manual a", 5000, std::nullopt},
      {"task:task-a", "task.open", "task", "Call back a", 4000, std::nullopt},
      {"stage:history-a", "deal.stage_changed", "crm", "Deal deal-a \xC2\xB7 Won", 3000, std::nullopt},
      {"campaign:recipient-a", "campaign.sent", "campaign", "Campaign campaign-a", 2000, std::nullopt},
      {"tag:contact-1:tag-a", "tag.added", "crm", "Tag a", 1000, std::nullopt},
  };
  const TimelinePage all = page(query_of("all"));
  EXPECT_EQ(all.data, expected);
  // All seven events fit in one page of 100, so there is no next page and both cursor fields stay
  // empty.
  EXPECT_FALSE(all.has_more);
  EXPECT_EQ(all.next_before_occurred_at, std::nullopt);
  EXPECT_EQ(all.next_before_id, std::nullopt);
}

TEST_F(Timeline, EachFilterKeepsOnlyItsGroup) {
  seed_every_source("contact-1", "a", "+60111111111");
  struct Case {
    const char* filter;
    std::vector<std::string> ids;
  };
  // "crm" is the one group holding two sources: the stage change at 3000 sorts ahead of the tag at
  // 1000.
  const Case cases[] = {
      {"note", {"note:note-a"}},
      {"crm", {"stage:history-a", "tag:contact-1:tag-a"}},
      {"campaign", {"campaign:recipient-a"}},
      {"task", {"task:task-a"}},
      {"consent", {"consent:consent-a"}},
      {"audit", {"audit:audit-a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(ids_of(page(query_of(c.filter))), c.ids);
  }
}

TEST_F(Timeline, ACampaignSendIsDatedByTheReplyElseTheSendElseTheCampaignsLastChange) {
  // Three recipients: "replied" was sent at 200 but replied at 400, "sent" was sent at 100, and
  // "waiting" has no send time, so it falls back to the campaign's updated_at of 300; newest first
  // this gives 400, 300, 100.
  exec(seed_campaign_sql("k1", "running") + "UPDATE campaigns SET updated_at = 300 WHERE id = 'k1';" +
       seed_recipient_sql("replied", "k1", "acknowledged", "contact-1", "200", "+60111111111") +
       "UPDATE campaign_recipients SET replied_at = 400 WHERE id = 'replied';" +
       seed_recipient_sql("sent", "k1", "acknowledged", "contact-1", "100", "+60122222222") +
       seed_recipient_sql("waiting", "k1", "pending", "contact-1", "NULL", "+60133333333"));
  const TimelinePage sends = page(query_of("campaign"));
  ASSERT_EQ(sends.data.size(), 3u);
  EXPECT_EQ(sends.data[0].id, "campaign:replied");
  EXPECT_EQ(sends.data[0].occurred_at, 400);
  EXPECT_EQ(sends.data[1].id, "campaign:waiting");
  EXPECT_EQ(sends.data[1].occurred_at, 300);
  // The event type follows the recipient's status, so the pending one reads campaign.pending.
  EXPECT_EQ(sends.data[1].event_type, "campaign.pending");
  EXPECT_EQ(sends.data[2].id, "campaign:sent");
  EXPECT_EQ(sends.data[2].occurred_at, 100);
}

TEST_F(Timeline, NoteEventsFollowTheNoteAndCarryItWhole) {
  // 200 characters of two bytes each: the summary counts characters, not bytes.
  std::string body;
  // 200 copies of a two-byte character make a 400-byte body.
  for (int i = 0; i < 200; ++i) body += "\xC3\xA9";
  auto long_note = create_note_record(*db_, {"contact", "contact-1", "general", body, false}, clock_);
  ASSERT_THAT(long_note, IsOk());
  // Ten milliseconds later, so the second note is newer and sorts at index 0, with the long note
  // at index 1.
  clock_.advance(10);
  auto other = create_note_record(*db_, {"contact", "contact-1", "call", "Short", true}, clock_);
  ASSERT_THAT(other, IsOk());

  TimelinePage notes = page(query_of("note"));
  ASSERT_EQ(notes.data.size(), 2u);
  // substr(0, 360) cuts at 360 bytes, which is exactly the first 180 characters, none split.
  EXPECT_EQ(notes.data[1].summary, body.substr(0, 360));
  ASSERT_TRUE(notes.data[1].note.has_value());
  EXPECT_EQ(*notes.data[1].note, *long_note);
  EXPECT_EQ(notes.data[0].note, *other) << "pinned notes are marked, not sorted first";

  clock_.advance(10);
  // The edit changes the type to meeting and the body to "Edited", so the event type and time both
  // follow the edit.
  ASSERT_THAT(update_note_record(*db_, {long_note->id, "meeting", "Edited"}, clock_), IsOk());
  notes = page(query_of("note"));
  ASSERT_EQ(notes.data.size(), 2u);
  EXPECT_EQ(notes.data[0].id, "note:" + long_note->id) << "an edit moves the note to the top";
  EXPECT_EQ(notes.data[0].event_type, "note.meeting");
  EXPECT_EQ(notes.data[0].occurred_at, clock_.now_ms());

  clock_.advance(10);
  // Once the note is soft-deleted, the note group drops it, while the audit group keeps a record
  // of the deletion.
  ASSERT_THAT(soft_delete_note(*db_, {long_note->id, true}, clock_), IsOk());
  EXPECT_EQ(ids_of(page(query_of("note"))), std::vector<std::string>{"note:" + other->id});
  const TimelinePage audits = page(query_of("audit"));
  ASSERT_EQ(audits.data.size(), 4u);
  EXPECT_EQ(audits.data[0].event_type, "note.deleted") << "the deletion stays in the audit group";
  // Audit events carry no summary, matching the audit row in the first test.
  EXPECT_EQ(audits.data[0].summary, std::nullopt);
}

TEST_F(Timeline, PagingVisitsEveryEventOnceInOrderAcrossTies) {
  // 250 audit events.
  for (int i = 0; i < 250; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "e%03d", i);
    // Times run 1000 to 1083 (249 / 3 = 83), so each millisecond holds three ids that must then be
    // ordered among themselves.
    seed_audit_event(id, 1000 + i / 3);  // three events share each millisecond
  }
  TimelineQuery query = query_of("all", 100);
  std::vector<std::string> seen;
  std::vector<std::size_t> sizes;
  // Start above any real key: INT64_MAX beats every time, and the byte 0xFF sorts after every
  // ASCII id.
  std::int64_t last_at = INT64_MAX;
  std::string last_id = "\xFF";
  // Five pages are more than the three needed; the cap stops a cursor that never ends from looping
  // forever.
  for (int pages = 0; pages < 5; ++pages) {
    const TimelinePage p = page(query);
    sizes.push_back(p.data.size());
    for (const auto& event : p.data) {
      // Checked across page boundaries too: each event is strictly below the previous one by
      // (time, id), so no boundary event is repeated or skipped.
      EXPECT_TRUE(event.occurred_at < last_at || (event.occurred_at == last_at && event.id < last_id)) << event.id;
      last_at = event.occurred_at;
      last_id = event.id;
      seen.push_back(event.id);
    }
    // Both cursor fields are present exactly when has_more is set.
    EXPECT_EQ(p.next_before_occurred_at.has_value(), p.has_more);
    EXPECT_EQ(p.next_before_id.has_value(), p.has_more);
    if (!p.has_more) break;
    // The cursor is the key of the page's last event, and the next query continues strictly below
    // it.
    EXPECT_EQ(p.next_before_occurred_at, p.data.back().occurred_at);
    EXPECT_EQ(p.next_before_id, p.data.back().id);
    query.before_occurred_at = p.next_before_occurred_at;
    query.before_id = p.next_before_id;
  }
  // 250 events at a limit of 100 give two full pages and a last page of 50.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
  EXPECT_EQ(seen.size(), 250u);
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 250u);
}

// Each source reads only its own first rows behind the cursor, so small pages over many sources
// whose events share times must still merge into exactly the one long page.
TEST_F(Timeline, SmallPagesOverEverySourceWithSharedTimesMatchOneLongPage) {
  // Five sets of the seven sources give 35 events, and each destination ends in the tag's letter,
  // keeping the five recipients of one contact apart.
  for (const char* tag : {"a", "b", "c", "d", "e"}) seed_every_source("contact-1", tag, std::string("+4477009000") + tag[0]);
  // Six audit events at 1000 to 6000 share their times with the tag, campaign, stage, task,
  // consent and audit rows of every set; only the notes at 7000 have no tie. 35 + 6 = 41.
  for (int i = 0; i < 6; ++i) seed_audit_event("tie-" + std::to_string(i), 1000 * (i + 1));  // ties other sources
  const std::vector<std::string> whole = ids_of(page(query_of("all", 100)));
  ASSERT_EQ(whole.size(), 41u);
  // Limits of 1, 3, 4 and 7, so page edges fall in the middle of tie groups; at limit 1 the 41
  // pages needed stay under the 50-page cap.
  for (const std::uint32_t limit : {1u, 3u, 4u, 7u}) {
    SCOPED_TRACE(limit);
    TimelineQuery query = query_of("all", limit);
    std::vector<std::string> paged;
    for (int pages = 0; pages < 50; ++pages) {
      const TimelinePage p = page(query);
      for (const auto& id : ids_of(p)) paged.push_back(id);
      if (!p.has_more) break;
      query.before_occurred_at = p.next_before_occurred_at;
      query.before_id = p.next_before_id;
    }
    // The same ids in the same order as the single page of 100.
    EXPECT_EQ(paged, whole);
  }
}

TEST_F(Timeline, HasMoreOnlyWhenAnEventFollowsThePage) {
  // One millisecond for all: the order is the id's, byte for byte ('task:' > 'tag:' > 'audit:').
  exec(
      "INSERT INTO tags (id, workspace_id, name, created_at) VALUES ('t', 'local', 'VIP', 1);"
      "INSERT INTO contact_tags (contact_id, tag_id, created_at) VALUES ('contact-1', 't', 500);"
      "INSERT INTO tasks (id, workspace_id, title, contact_id, due_at, due_timezone, status, created_at, "
      "updated_at) VALUES ('k', 'local', 'Call', 'contact-1', 1, 'UTC', 'open', 1, 500)");
  // Exactly two events and a limit of 2: a full page alone does not set has_more.
  const TimelinePage exact = page(query_of("all", 2));
  EXPECT_EQ(ids_of(exact), (std::vector<std::string>{"task:k", "tag:contact-1:t"}));
  EXPECT_FALSE(exact.has_more);
  EXPECT_EQ(exact.next_before_id, std::nullopt);

  // A third event at the same millisecond; "audit:z" sorts below both ids already present.
  seed_audit_event("z", 500);
  const TimelinePage first = page(query_of("all", 2));
  EXPECT_EQ(ids_of(first), (std::vector<std::string>{"task:k", "tag:contact-1:t"}));
  EXPECT_TRUE(first.has_more);
  EXPECT_EQ(first.next_before_occurred_at, 500);
  // The cursor is the last id on the page, at the shared time of 500.
  EXPECT_EQ(first.next_before_id, "tag:contact-1:t");

  TimelineQuery next = query_of("all", 2);
  next.before_occurred_at = first.next_before_occurred_at;
  next.before_id = first.next_before_id;
  const TimelinePage rest = page(next);
  // The next page continues within the same millisecond, below the cursor id.
  EXPECT_EQ(ids_of(rest), std::vector<std::string>{"audit:z"});
  EXPECT_FALSE(rest.has_more);
}

TEST_F(Timeline, QueryChecksComeInOrderBeforeTheContactIsRead) {
  struct Case {
    const char* name;
    TimelineQuery query;
    const char* detail;
  };
  // Most cases carry several faults, and the expected detail names the first one in the order
  // scope, filter, page size, cursor, then the contact. For example, "ScopeBeforeFilter" has a bad
  // scope, a bad filter and a limit of 0 but reports the scope. Scope types and filters must match
  // in exact case, a whitespace-only id counts as a bad scope, and "notes" is not a filter name.
  const Case cases[] = {
      {"TypeInTitleCase", {"Contact", "contact-1", "all", std::nullopt, std::nullopt, 10}, kInvalidScope},
      {"ConversationScope", {"conversation", "contact-1", "all", std::nullopt, std::nullopt, 10}, kInvalidScope},
      {"BlankId", {"contact", "   ", "all", std::nullopt, std::nullopt, 10}, kInvalidScope},
      {"ScopeBeforeFilter", {"CONTACT", "contact-1", "everything", std::nullopt, std::nullopt, 0}, kInvalidScope},
      {"FilterInTitleCase", {"contact", "contact-1", "All", std::nullopt, std::nullopt, 10}, kInvalidFilter},
      {"EmptyFilter", {"contact", "contact-1", "", std::nullopt, std::nullopt, 10}, kInvalidFilter},
      {"FilterBeforeLimit", {"contact", "contact-1", "notes", std::nullopt, std::nullopt, 0}, kInvalidFilter},
      {"LimitZero", {"contact", "contact-1", "all", std::nullopt, std::nullopt, 0}, kInvalidPageSize},
      {"LimitOverHundred", {"contact", "contact-1", "all", std::nullopt, std::nullopt, 101}, kInvalidPageSize},
      {"LimitBeforeCursor", {"contact", "contact-1", "all", 5, std::nullopt, 101}, kInvalidPageSize},
      {"TimeWithoutId", {"contact", "contact-1", "all", 5, std::nullopt, 10}, kIncompleteCursor},
      {"IdWithoutTime", {"contact", "contact-1", "all", std::nullopt, "audit:x", 10}, kIncompleteCursor},
      {"UnknownContactIsCheckedLast", {"contact", "nobody", "all", std::nullopt, "audit:x", 10}, kIncompleteCursor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(query_timeline_page(*db_, c.query), IsError(ErrorKind::kValidation, c.detail));
  }
}

TEST_F(Timeline, ContactsInEveryLifecycleStateAreServedAndUnknownOnesAreNotFound) {
  // Two more contacts, named archived and trashed, each given one audit event.
  exec(seed_contact_sql("archived", "5") + seed_contact_sql("trashed", "5", "6"));
  seed_audit_event("a1", 10, "archived");
  seed_audit_event("a2", 10, "trashed");
  for (const char* id : {"archived", "trashed"}) {
    SCOPED_TRACE(id);
    const auto served = query_timeline_page(*db_, {"contact", id, "all", std::nullopt, std::nullopt, 100});
    ASSERT_THAT(served, IsOk());
    EXPECT_EQ(served->data.size(), 1u);
  }
  // Here contact-1 has no events, and the result is still a successful (empty) page, not an error.
  EXPECT_THAT(query_timeline_page(*db_, query_of("all", 100)), IsOk()) << "an empty timeline is a page";
  // Contact ids match exactly: a leading space or a different case gives not-found, even though a
  // whitespace-only id is rejected earlier as a bad scope.
  for (const char* id : {"nobody", " contact-1", "CONTACT-1"}) {
    SCOPED_TRACE(id);
    EXPECT_THAT(query_timeline_page(*db_, {"contact", id, "all", std::nullopt, std::nullopt, 100}),
                IsErrorKind(ErrorKind::kNotFound));
  }
}

}  // namespace
}  // namespace lumapost::timeline
