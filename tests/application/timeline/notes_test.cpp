/*
 * Tests create_note_record, update_note_record, set_note_pinned_flag, soft_delete_note and
 * restore_note_record against a database seeded with contact-1. Each successful change sets
 * updated_at from the clock and writes one audit row keyed to the note's entity, with a summary
 * holding the note id. Input is validated before any lookup, and a change to an unknown note or
 * one in the wrong state reports not found without writing. The fixture's create() advances the
 * clock 1000 ms after each note, so later timestamps differ from the creation time.
 */
#include "application/timeline/notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/timeline/scope.h"
#include "application/timeline/timeline_test_support.h"
#include "support/expected_matchers.h"
#include "support/text_builders.h"

namespace lumapost::timeline {
namespace {

using ::lumapost::testing::AuditRow;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::seed_contact_sql;
using ::lumapost::testing::repeat;

// Builds the expected summary by plain concatenation, which matches only ids without quotes or
// backslashes. The odd-id test uses json_extract instead.
std::string note_summary(const std::string& id) { return "{\"noteId\":\"" + id + "\"}"; }

class Notes : public ::lumapost::testing::TimelineDbTest {
 protected:
  void SetUp() override {
    TimelineDbTest::SetUp();
    exec(seed_contact_sql("contact-1"));
  }

  // On failure this returns an empty Note so the test can go on after the failed expectation. The
  // clock is advanced after the create, so the note's times are the clock value before the call.
  Note create(const std::string& body = "Rang back", bool pinned = false) {
    auto created = create_note_record(*db_, {"contact", "contact-1", "general", body, pinned}, clock_);
    EXPECT_THAT(created, IsOk());
    clock_.advance(1000);
    return created ? *created : Note{};
  }

  std::int64_t note_rows() { return count("SELECT count(*) FROM notes"); }
  std::int64_t audit_count() { return count("SELECT count(*) FROM audit_events"); }
};

TEST_F(Notes, EachChangeMovesUpdatedAtAndWritesOneAuditRowKeyedToTheContact) {
  // Taken before create(), which advances the clock only after writing.
  const std::int64_t t0 = clock_.now_ms();
  // The body is trimmed at both ends, tab included, while the inner line break is kept.
  const Note created = create("  First line\nsecond line \t", true);
  EXPECT_EQ(created, (Note{created.id, "contact", "contact-1", "general", "First line\nsecond line", true, t0, t0,
                           std::nullopt}));
  EXPECT_EQ(load_note(*db_, created.id), created);

  // The update input carries id, note type and body only, so the pin state and created_at stay as
  // they were.
  const auto updated = update_note_record(*db_, {created.id, "meeting", " Met at the fair "}, clock_);
  ASSERT_THAT(updated, IsOk());
  EXPECT_EQ(updated->note_type, "meeting");
  EXPECT_EQ(updated->body, "Met at the fair");
  EXPECT_TRUE(updated->is_pinned);
  EXPECT_EQ(updated->created_at, t0);
  // create() already advanced the clock, so the update's time is the current clock value.
  const std::int64_t t1 = clock_.now_ms();
  EXPECT_EQ(updated->updated_at, t1);

  clock_.advance(1000);
  const auto unpinned = set_note_pinned_flag(*db_, {created.id, false}, clock_);
  ASSERT_THAT(unpinned, IsOk());
  EXPECT_FALSE(unpinned->is_pinned);
  const std::int64_t t2 = clock_.now_ms();

  clock_.advance(1000);
  ASSERT_THAT(set_note_pinned_flag(*db_, {created.id, true}, clock_), IsOk());
  const std::int64_t t3 = clock_.now_ms();

  clock_.advance(1000);
  // Deleting with confirmation sets deleted_at and updated_at to the same time and also unpins the
  // note.
  const auto deleted = soft_delete_note(*db_, {created.id, true}, clock_);
  ASSERT_THAT(deleted, IsOk());
  const std::int64_t t4 = clock_.now_ms();
  EXPECT_EQ(deleted->deleted_at, t4);
  EXPECT_EQ(deleted->updated_at, t4);
  EXPECT_FALSE(deleted->is_pinned);

  clock_.advance(1000);
  // Restoring clears deleted_at but does not pin the note again.
  const auto restored = restore_note_record(*db_, {created.id, false}, clock_);
  ASSERT_THAT(restored, IsOk());
  const std::int64_t t5 = clock_.now_ms();
  EXPECT_EQ(restored->deleted_at, std::nullopt);
  EXPECT_FALSE(restored->is_pinned) << "deletion unpinned it; restoring does not pin it again";
  EXPECT_EQ(restored->updated_at, t5);
  EXPECT_EQ(restored->created_at, t0);

  const std::string summary = note_summary(created.id);
  // One row for each of the six changes, in order, all keyed to the contact and carrying the same
  // summary.
  EXPECT_EQ(audit_rows(), (std::vector<AuditRow>{
                              {"note.created", "contact", "contact-1", summary, t0},
                              {"note.updated", "contact", "contact-1", summary, t1},
                              {"note.unpinned", "contact", "contact-1", summary, t2},
                              {"note.pinned", "contact", "contact-1", summary, t3},
                              {"note.deleted", "contact", "contact-1", summary, t4},
                              {"note.restored", "contact", "contact-1", summary, t5},
                          }));
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_category = 'contact'"), 6);
}

// Setting the pin flag to the value it already has still counts as a change.
TEST_F(Notes, PinningToTheStateANoteHasStillMovesItAndAudits) {
  const Note note = create("Rang back", false);
  const auto again = set_note_pinned_flag(*db_, {note.id, false}, clock_);
  ASSERT_THAT(again, IsOk());
  EXPECT_EQ(again->updated_at, clock_.now_ms());
  EXPECT_GT(again->updated_at, note.updated_at);
  EXPECT_EQ(audit_rows().back().event_type, "note.unpinned");
  // One row for the create and one for the unpin.
  EXPECT_EQ(audit_count(), 2);
}

// The second faults in the cases show the order of checks: scope, then note type, then body. The
// scope type must be exactly "contact", and a contact id made only of ASCII or Unicode white space
// counts as blank. The body limit applies to the body as sent, so 9,999 letters plus two spaces
// make 10,001 and are refused.
TEST_F(Notes, InvalidInputIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    CreateNoteInput input;
    const char* detail;
  };
  const std::string letters = repeat("a", 9'999);
  const Case cases[] = {
      {"TypeInTitleCase", {"Contact", "contact-1", "general", "x", false}, kInvalidScope},
      {"TypeWithLeadingSpace", {" contact", "contact-1", "general", "x", false}, kInvalidScope},
      {"ConversationScope", {"conversation", "contact-1", "general", "x", false}, kInvalidScope},
      {"BlankContactId", {"contact", " \t\xC2\xA0", "general", "x", false}, kInvalidScope},
      {"ScopeBeforeNoteType", {"Contact", "contact-1", "General", "", false}, kInvalidScope},
      {"FollowUpType", {"contact", "contact-1", "follow_up", "x", false}, kInvalidNoteType},
      {"TypeInTitleCaseGeneral", {"contact", "contact-1", "General", "x", false}, kInvalidNoteType},
      {"TypeWithTrailingSpace", {"contact", "contact-1", "call ", "x", false}, kInvalidNoteType},
      {"TypeBeforeBody", {"contact", "contact-1", "General", "   ", false}, kInvalidNoteType},
      {"EmptyBody", {"contact", "contact-1", "call", "", false}, kInvalidNoteBody},
      {"WhiteSpaceBody", {"contact", "contact-1", "call", " \n\t\xE3\x80\x80", false}, kInvalidNoteBody},
      {"TenThousandAndOneLetters", {"contact", "contact-1", "call", repeat("a", 10'001), false}, kInvalidNoteBody},
      {"LimitCountsTheBodyAsSent", {"contact", "contact-1", "call", " " + letters + " ", false}, kInvalidNoteBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(create_note_record(*db_, c.input, clock_), IsError(ErrorKind::kValidation, c.detail));
  }
  // Update and delete validate their input before looking up the note, so an unknown id still gets
  // the validation error.
  EXPECT_THAT(update_note_record(*db_, {"no-such-note", "General", "x"}, clock_),
              IsError(ErrorKind::kValidation, kInvalidNoteType));
  EXPECT_THAT(update_note_record(*db_, {"no-such-note", "call", " "}, clock_),
              IsError(ErrorKind::kValidation, kInvalidNoteBody));
  EXPECT_THAT(soft_delete_note(*db_, {"no-such-note", false}, clock_),
              IsError(ErrorKind::kValidation, kDeletionNeedsConfirmation));
  EXPECT_EQ(note_rows(), 0);
  EXPECT_EQ(audit_count(), 0);
}

// Ten thousand four-byte characters are 40,000 bytes and are still accepted, so the limit counts
// code points.
TEST_F(Notes, BodyLimitCountsCodePointsNotBytes) {
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"TenThousandLetters", repeat("a", 10'000)},
      {"TenThousandFourByteCharacters", repeat("\xF0\x9F\x98\x80", 10'000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto created = create_note_record(*db_, {"contact", "contact-1", "internal", c.body, false}, clock_);
    ASSERT_THAT(created, IsOk());
    EXPECT_EQ(created->body, c.body);
  }
}

TEST_F(Notes, NotesGoOnContactsInEveryLifecycleStateButNotOnUnknownOnes) {
  // Adds contacts named archived and trashed next to contact-1.
  exec(seed_contact_sql("archived", "5") + seed_contact_sql("trashed", "5", "6"));
  for (const char* id : {"contact-1", "archived", "trashed"}) {
    SCOPED_TRACE(id);
    EXPECT_THAT(create_note_record(*db_, {"contact", id, "call", "Rang back", false}, clock_), IsOk());
  }
  // The contact id is matched exactly: an id with a leading space or in upper case is not found,
  // not trimmed or folded.
  for (const char* id : {"no-such-contact", " contact-1", "CONTACT-1"}) {
    SCOPED_TRACE(id);
    EXPECT_THAT(create_note_record(*db_, {"contact", id, "call", "Rang back", false}, clock_),
                IsErrorKind(ErrorKind::kNotFound));
  }
  // Only the three creates on existing contacts are stored and audited.
  EXPECT_EQ(note_rows(), 3);
  EXPECT_EQ(audit_count(), 3);
}

TEST_F(Notes, ChangesOfANoteInTheWrongStateAreNotFoundAndWriteNothing) {
  const Note live = create();
  // gone is soft-deleted below, while live stays untouched, to check that the failed changes leave
  // it as it was.
  const Note gone = create();
  ASSERT_THAT(soft_delete_note(*db_, {gone.id, true}, clock_), IsOk());
  const std::int64_t audits = audit_count();

  struct Case {
    const char* name;
    Result<Note> outcome;
  };
  // The outcomes are computed in array order while the array is built. Every one is a change to a
  // deleted, live-but-not-deleted or unknown note that must not apply.
  const Case cases[] = {
      {"EditDeleted", update_note_record(*db_, {gone.id, "call", "x"}, clock_)},
      {"PinDeleted", set_note_pinned_flag(*db_, {gone.id, true}, clock_)},
      {"DeleteDeleted", soft_delete_note(*db_, {gone.id, true}, clock_)},
      {"RestoreLive", restore_note_record(*db_, {live.id, true}, clock_)},
      {"EditUnknown", update_note_record(*db_, {"no-such-note", "call", "x"}, clock_)},
      {"PinUnknown", set_note_pinned_flag(*db_, {"no-such-note", true}, clock_)},
      {"DeleteUnknown", soft_delete_note(*db_, {"no-such-note", true}, clock_)},
      {"RestoreUnknown", restore_note_record(*db_, {"no-such-note", false}, clock_)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(c.outcome, IsErrorKind(ErrorKind::kNotFound));
  }
  // No failed change writes an audit row, and the live note is unchanged.
  EXPECT_EQ(audit_count(), audits);
  EXPECT_EQ(load_note(*db_, live.id), live);
}

TEST_F(Notes, NotesOfOlderVersionsAreChangedAsStoredAndAuditedAgainstTheirOwnEntity) {
  // A stored note with a conversation entity and the follow_up type, which new input cannot
  // create.
  exec(
      "INSERT INTO notes (id, workspace_id, entity_type, entity_id, note_type, body, is_pinned, created_at, "
      "updated_at) VALUES ('old', 'local', 'conversation', 'conversation-9', 'follow_up', 'Chase', 0, 5, 5)");
  // Pin, delete and restore keep the stored type and entity as they are.
  const auto pinned = set_note_pinned_flag(*db_, {"old", true}, clock_);
  ASSERT_THAT(pinned, IsOk());
  EXPECT_EQ(pinned->note_type, "follow_up");
  EXPECT_EQ(pinned->entity_type, "conversation");
  ASSERT_THAT(soft_delete_note(*db_, {"old", true}, clock_), IsOk());
  ASSERT_THAT(restore_note_record(*db_, {"old", false}, clock_), IsOk());
  // An edit validates the type again, so follow_up is refused while call is accepted.
  EXPECT_THAT(update_note_record(*db_, {"old", "follow_up", "Chase"}, clock_),
              IsError(ErrorKind::kValidation, kInvalidNoteType));
  const auto edited = update_note_record(*db_, {"old", "call", "Chased"}, clock_);
  ASSERT_THAT(edited, IsOk());
  EXPECT_EQ(edited->note_type, "call");
  for (const AuditRow& row : audit_rows()) {
    SCOPED_TRACE(row.event_type);
    EXPECT_EQ(row.entity_type, "conversation");
    EXPECT_EQ(row.entity_id, "conversation-9");
    EXPECT_EQ(row.summary, note_summary("old"));
  }
  // Pinned, deleted, restored and the accepted edit. The refused edit wrote nothing.
  EXPECT_EQ(audit_count(), 4);
}

TEST_F(Notes, AFailedAuditRowTakesTheNoteChangeWithIt) {
  const Note note = create();
  // The trigger aborts every audit insert. Each note change fails with a database error and is
  // undone together with its audit row.
  exec("CREATE TRIGGER refuse_audit BEFORE INSERT ON audit_events BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THAT(create_note_record(*db_, {"contact", "contact-1", "call", "Second", false}, clock_),
              IsErrorKind(ErrorKind::kDatabase));
  EXPECT_THAT(soft_delete_note(*db_, {note.id, true}, clock_), IsErrorKind(ErrorKind::kDatabase));
  // Only the first note exists, and it is still not deleted.
  EXPECT_EQ(note_rows(), 1);
  EXPECT_EQ(load_note(*db_, note.id), note);
}

TEST_F(Notes, AuditSummaryOfAnOddIdStaysValidJson) {
  exec(
      "INSERT INTO notes (id, workspace_id, entity_type, entity_id, note_type, body, is_pinned, created_at, "
      "updated_at) VALUES ('say \"hi\"\\', 'local', 'contact', 'contact-1', 'call', 'x', 0, 5, 5)");
  ASSERT_THAT(set_note_pinned_flag(*db_, {"say \"hi\"\\", true}, clock_), IsOk());
  // Parsing the summary with json_extract proves that the quotes and the backslash in the id were
  // escaped.
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE json_extract(summary_json_redacted, '$.noteId') = "
                  "'say \"hi\"\\'"),
            1);
}

}  // namespace
}  // namespace lumapost::timeline
