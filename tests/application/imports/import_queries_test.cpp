/*
 * Tests the import query helpers against a database seeded by the fixture: one ready session with
 * seven rows in mixed states, three contacts with e-mails and phone identifiers, and tags, jobs,
 * checkpoints and custom fields inserted per test. Each test calls a helper on the fixture's
 * locked connection and checks its Result, so both the found-nothing case (an empty optional or
 * zero) and the error kind are pinned down. The last test reads SQLite query plans to keep the
 * per-row lookups on their indexes.
 */
#include "application/imports/import_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "application/imports/internal/import_query_sql.h"
#include "support/expected_matchers.h"
#include "support/query_plan.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;
using lumapost::testing::IsOkAndHolds;
using lumapost::testing::query_plan;
using lumapost::testing::seed_contact_sql;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::Optional;

// Fixture whose constructor seeds the shared data; tests add or change rows with exec() or
// db().execute() before asserting.
class ImportQueries : public lumapost::testing::TestAppFixture {
 protected:
  ImportQueries() {
    exec("INSERT INTO import_sessions (id,workspace_id,source_type,status,created_at) "
         "VALUES ('s1','local','csv','ready',1)");
    // The seven rows cover every status the counters split on: two invalid (r2, r3), one imported
    // (r6), one failed (r7), with skip resolutions on r2 and r5; r2 alone has a NULL
    // normalized_json.
    exec("INSERT INTO import_rows (id,import_session_id,row_number,raw_json,normalized_json,status,resolution) VALUES "
         "('r1','s1',1,'{}','{}','valid','create'),('r2','s1',2,'{}',NULL,'invalid','skip'),"
         "('r3','s1',3,'{}','{}','invalid','create'),('r4','s1',4,'{}','{}','existing','update'),"
         "('r5','s1',5,'{}','{}','existing','skip'),('r6','s1',6,'{}','{}','imported','create'),"
         "('r7','s1',7,'{}','{}','failed','create')");
    // c3 gets extra seed arguments; the lookup test below treats it as being in the trash.
    exec(seed_contact_sql("c1") + seed_contact_sql("c2") + seed_contact_sql("c3", "NULL", "5"));
    // The spaces and mixed case in c1's e-mail mean an e-mail lookup must trim and fold case to
    // reach it.
    exec("UPDATE contacts SET email=' Ann@X.com ' WHERE id='c1'");
    exec("UPDATE contacts SET email='bob@x.com', company='Acme' WHERE id='c2'");
    exec("UPDATE contacts SET email='ann@x.com' WHERE id='c3'");
    // c2 has two phones: the older i1 is not primary and the newer i2 is, which the
    // duplicate-candidate test uses to show that the primary wins.
    exec("INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
         "created_at) VALUES ('i1','c2','phone','012-345','+60123456789',0,1),"
         "('i2','c2','phone','019 999','+60199999',1,2),('i3','c3','phone','011','+60111111111',1,1)");
  }

  // The test is single-threaded: the connection outlives the brief lock, and exec() can lock again.
  db::Connection& db() { return *state_.db->lock(); }
};

TEST_F(ImportQueries, CountsRowsByStatusAndRowsToWrite) {
  // With no status filter, all seven rows of s1 count; with "invalid", only r2 and r3 do.
  EXPECT_THAT(count_import_rows_by_status(db(), "s1", std::nullopt), IsOkAndHolds(7));
  EXPECT_THAT(count_import_rows_by_status(db(), "s1", "invalid"), IsOkAndHolds(2));
  // Three of the seven rows count as still to be written; status and resolution together decide
  // this, so changing either in the seed changes the number.
  EXPECT_THAT(count_import_rows_to_write(db(), "s1"), IsOkAndHolds(3));
  EXPECT_THAT(count_imported_import_rows(db(), "s1"), IsOkAndHolds(1));
  EXPECT_THAT(count_failed_import_rows(db(), "s1"), IsOkAndHolds(1));
  // An unknown session counts zero rather than failing.
  EXPECT_THAT(count_import_rows_by_status(db(), "unknown", std::nullopt), IsOkAndHolds(0));
}

TEST_F(ImportQueries, ReadsSessionsRowsAndStatusesOrNone) {
  EXPECT_THAT(load_import_session_status(db(), "s1"), IsOkAndHolds(Optional(Eq("ready"))));
  // A missing session is an Ok empty optional, not kNotFound.
  EXPECT_THAT(load_import_session_status(db(), "none"), IsOkAndHolds(Eq(std::nullopt)));
  EXPECT_THAT(load_import_mapping_json(db(), "s1"), IsOkAndHolds(Optional(Eq("{}"))));
  // Once the session leaves 'ready', the mapping lookup returns nothing, while the full record
  // still loads with the new status.
  ASSERT_THAT(db().execute("UPDATE import_sessions SET status='queued' WHERE id='s1'"), IsOk());
  EXPECT_THAT(load_import_mapping_json(db(), "s1"), IsOkAndHolds(Eq(std::nullopt)));
  auto session = load_import_session_record(db(), "s1");
  ASSERT_THAT(session, IsOk());
  ASSERT_TRUE(session->has_value());
  EXPECT_EQ((*session)->status, "queued");
  EXPECT_THAT(load_import_session_record(db(), "none"), IsOkAndHolds(Eq(std::nullopt)));
  auto row = load_import_row_record(db(), "r2");
  ASSERT_THAT(row, IsOk());
  ASSERT_TRUE(row->has_value());
  EXPECT_EQ((*row)->row_number, 2);
  // A NULL column maps to an empty optional, not an empty string.
  EXPECT_EQ((*row)->normalized_json, std::nullopt);
  EXPECT_EQ((*row)->resolution, "skip");
}

// Each update stores a value SQLite accepts in a loosely typed column: text and a real in the
// integer row_number, then a blob and a text cast from a raw byte in error_code. The loader
// rejects each one with kDatabase instead of converting it.
TEST_F(ImportQueries, ReadColumnsWithStrictTypes) {
  ASSERT_THAT(db().execute("UPDATE import_rows SET row_number='two' WHERE id='r2'"), IsOk());
  EXPECT_THAT(load_import_row_record(db(), "r2"), IsErrorKind(ErrorKind::kDatabase));
  ASSERT_THAT(db().execute("UPDATE import_rows SET row_number=2.5 WHERE id='r2'"), IsOk());
  EXPECT_THAT(load_import_row_record(db(), "r2"), IsErrorKind(ErrorKind::kDatabase));
  // row_number goes back to 2 so that this failure and the next can only come from error_code.
  ASSERT_THAT(db().execute("UPDATE import_rows SET row_number=2, error_code=x'07' WHERE id='r2'"), IsOk());
  EXPECT_THAT(load_import_row_record(db(), "r2"), IsErrorKind(ErrorKind::kDatabase));
  ASSERT_THAT(db().execute("UPDATE import_rows SET error_code=CAST(x'ff' AS TEXT) WHERE id='r2'"), IsOk());
  EXPECT_THAT(load_import_row_record(db(), "r2"), IsErrorKind(ErrorKind::kDatabase));
}

TEST_F(ImportQueries, FindsAnExistingContactByPhoneFirstThenEmail) {
  // c2 holds the phone, c1 the e-mail (spaces and case aside); c3 is in the trash.
  EXPECT_THAT(find_existing_contact_id(db(), "+60123456789", "ann@x.com"), IsOkAndHolds(Optional(Eq("c2"))));
  // The phone matches nobody, so the e-mail decides; c3 holds the exact lowercase address but is
  // trashed, so c1 is found through trimming and case folding.
  EXPECT_THAT(find_existing_contact_id(db(), "+60000000000", "  ANN@x.COM"), IsOkAndHolds(Optional(Eq("c1"))));
  EXPECT_THAT(find_existing_contact_id(db(), "+60000000000", std::nullopt), IsOkAndHolds(Eq(std::nullopt)));
  // c3's own phone finds nothing because c3 is trashed.
  EXPECT_THAT(find_existing_contact_id(db(), "+60111111111", std::nullopt), IsOkAndHolds(Eq(std::nullopt)));
  // A contact merged into another no longer matches, even by its own phone.
  ASSERT_THAT(db().execute("UPDATE contacts SET merged_into_contact_id='c1' WHERE id='c2'"), IsOk());
  EXPECT_THAT(find_existing_contact_id(db(), "+60123456789", std::nullopt), IsOkAndHolds(Eq(std::nullopt)));
}

TEST_F(ImportQueries, FindsTagsAndLeadSourcesIgnoringAsciiCase) {
  ASSERT_THAT(db().execute("INSERT INTO tags (id,workspace_id,name,created_at) VALUES ('t1','local','VIP',1)"),
              IsOk());
  ASSERT_THAT(db().execute("INSERT INTO lead_sources (id,workspace_id,name,created_at) VALUES "
                           "('l1','local','Trade Fair',1)"),
              IsOk());
  EXPECT_THAT(find_tag_id_by_name(db(), "vip"), IsOkAndHolds(Optional(Eq("t1"))));
  // Matching compares the whole name and ignores case; "vi" is only a prefix of VIP and finds
  // nothing.
  EXPECT_THAT(find_tag_id_by_name(db(), "vi"), IsOkAndHolds(Eq(std::nullopt)));
  EXPECT_THAT(find_lead_source_id_by_name(db(), "trade FAIR"), IsOkAndHolds(Optional(Eq("l1"))));
}

TEST_F(ImportQueries, ReadsJobFlagsCheckpointsAndCustomFields) {
  exec("INSERT INTO jobs (id,workspace_id,job_type,status,pause_requested,cancel_requested,created_at,updated_at) "
       "VALUES ('j1','local','contact_import','pending',1,0,1,1)");
  auto flags = read_job_control_flags(db(), "j1");
  ASSERT_THAT(flags, IsOk());
  ASSERT_TRUE(flags->has_value());
  EXPECT_TRUE((*flags)->pause_requested);
  EXPECT_FALSE((*flags)->cancel_requested);
  // For a missing job only an Ok result is required; its optional is not checked.
  EXPECT_THAT(read_job_control_flags(db(), "none"), IsOk());
  // With no checkpoints the sequence is 0; after checkpoints 1 and 4 it is 4, the highest sequence
  // and not the count of two.
  EXPECT_THAT(last_checkpoint_sequence(db(), "j1"), IsOkAndHolds(0));
  exec("INSERT INTO job_checkpoints (id,job_id,sequence,checkpoint_json,created_at) VALUES "
       "('k1','j1',1,'{}',1),('k2','j1',4,'{}',1)");
  EXPECT_THAT(last_checkpoint_sequence(db(), "j1"), IsOkAndHolds(4));
  exec("INSERT INTO contact_custom_field_definitions (id,workspace_id,field_key,label,field_type,is_active) VALUES "
       "('f1','local','tier','Tier','single_select',1),('f2','local','old','Old','text',0)");
  auto field = find_active_custom_field_by_key(db(), "tier");
  ASSERT_THAT(field, IsOk());
  ASSERT_TRUE(field->has_value());
  EXPECT_EQ((*field)->field_type, "single_select");
  // The insert gives no options column, and the field still comes back with "[]".
  EXPECT_EQ((*field)->options_json, "[]");
  // f2 exists but is inactive, so its key finds nothing.
  EXPECT_THAT(find_active_custom_field_by_key(db(), "old"), IsOk());
  EXPECT_FALSE(find_active_custom_field_by_key(db(), "old")->has_value());
}

TEST_F(ImportQueries, LoadsDuplicateCandidatesAndFailsWhenOneIsGone) {
  exec("INSERT INTO tags (id,workspace_id,name,created_at) VALUES ('t1','local','a',1),('t2','local','b',1)");
  exec("INSERT INTO contact_tags (contact_id,tag_id,created_at) VALUES ('c2','t1',1),('c2','t2',1)");
  // One candidate pair, c1 and c2 matched on e-mail; each side is loaded as a full contact with
  // phone, company and tags.
  auto pairs = load_duplicate_pair_candidates(db(), {{"c1", "c2", "email", "ann@x.com"}});
  ASSERT_THAT(pairs, IsOk());
  ASSERT_EQ(pairs->size(), 1u);
  const DuplicatePair& pair = pairs->front();
  EXPECT_EQ(pair.first.phone, std::nullopt);
  EXPECT_TRUE(pair.first.tags.empty());
  EXPECT_EQ(pair.second.phone, "019 999");  // the primary phone, not the oldest
  EXPECT_EQ(pair.second.company, "Acme");
  EXPECT_THAT(pair.second.tags, ::testing::UnorderedElementsAre("a", "b"));
  // The second pair names a contact that does not exist, so the whole call fails with kDatabase
  // rather than dropping that pair.
  EXPECT_THAT(load_duplicate_pair_candidates(db(), {{"c1", "c2", "email", "x"}, {"c1", "gone", "email", "x"}}),
              IsErrorKind(ErrorKind::kDatabase));
  EXPECT_THAT(contact_is_active_unmerged(db(), "c1"), IsOkAndHolds(true));
  // Both a trashed contact and an unknown id give false, not an error.
  EXPECT_THAT(contact_is_active_unmerged(db(), "c3"), IsOkAndHolds(false));
  EXPECT_THAT(contact_is_active_unmerged(db(), "gone"), IsOkAndHolds(false));
}

// The per-row lookups of prepare and the job must use their indexes, or a re-import of many rows
// turns quadratic.
TEST_F(ImportQueries, PerRowLookupsUseTheirIndexes) {
  // query_plan returns the plan text for the statement; a line reading "SCAN c" would mean SQLite
  // walks every row of the table named or aliased c.
  const std::string existing = query_plan(db(), internal::kFindExistingContactId, 2);
  EXPECT_THAT(existing, HasSubstr("idx_contact_identifiers_normalized_contact"));
  EXPECT_THAT(existing, HasSubstr("idx_contacts_duplicate_email"));
  EXPECT_THAT(existing, ::testing::Not(HasSubstr("SCAN c\n")));
  EXPECT_THAT(query_plan(db(), internal::kFindTagIdByName, 1), HasSubstr("idx_tags_workspace_name"));
}

}  // namespace
}  // namespace lumapost::imports
