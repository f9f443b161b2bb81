/*
 * Tests listing, fetching and auditing import sessions. A helper inserts sessions straight into
 * the table, and each test reads them back through the session functions: list_import_sessions and
 * load_import_session take a locked connection, while get_import_session takes the locking wrapper
 * itself.
 */
#include "application/imports/import_sessions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;

class ImportSessions : public lumapost::testing::TestAppFixture {
 protected:
  // A session with `updated_at` (NULL when negative).
  void add_session(const std::string& id, std::int64_t created_at, std::int64_t updated_at,
                   const std::string& workspace = "local") {
    // A negative updated_at becomes NULL, so the listing has to fall back to created_at when
    // sorting.
    const std::string updated = updated_at < 0 ? "NULL" : std::to_string(updated_at);
    exec("INSERT INTO import_sessions (id,workspace_id,source_type,status,created_at,updated_at) VALUES ('" + id +
         "','" + workspace + "','csv','staged'," + std::to_string(created_at) + "," + updated + ")");
  }
  // A failed list is reported through EXPECT_THAT and yields an empty vector, so the calling test
  // keeps running.
  std::vector<std::string> listed_ids() {
    auto db = state_.db->lock();
    auto listed = list_import_sessions(*db);
    EXPECT_THAT(listed, IsOk());
    std::vector<std::string> ids;
    if (listed) {
      for (const auto& s : *listed) ids.push_back(s.id);
    }
    return ids;
  }
};

TEST_F(ImportSessions, ListsLatestFirstByUpdateOrCreationTimeThenGreaterId) {
  // With no sessions the list is empty, not an error.
  EXPECT_TRUE(listed_ids().empty());
  add_session("a", 100, -1);   // sorts at 100
  add_session("b", 50, 300);   // 300
  add_session("c", 200, -1);   // 200
  add_session("d", 10, 200);   // 200, greater id than c
  exec("INSERT INTO workspaces (id,name,created_at,updated_at) VALUES ('other','Other',0,0)");
  // z is the newest of all but belongs to another workspace, so it stays out of the list.
  add_session("z", 999, 999, "other");
  // b (300) comes first, then d and c, tied at 200 with the greater id first, then a (100).
  EXPECT_THAT(listed_ids(), ::testing::ElementsAre("b", "d", "c", "a"));
}

TEST_F(ImportSessions, ListsAtMostFifty) {
  // s100 to s159 get created_at 0 to 59 and no update, so s159 is newest; with a limit of fifty
  // the last one kept is s110, since 159 - 110 + 1 = 50.
  for (int i = 0; i < 60; ++i) add_session("s" + std::to_string(100 + i), i, -1);
  const auto ids = listed_ids();
  ASSERT_EQ(ids.size(), kSessionListLimit);
  EXPECT_EQ(ids.front(), "s159");
  EXPECT_EQ(ids.back(), "s110");
}

TEST_F(ImportSessions, GetChecksTheIdAndLooksItUpUntrimmed) {
  add_session("s1", 5, -1);
  // An id of 101 characters and a blank id both fail validation before any lookup.
  EXPECT_THAT(get_import_session(*state_.db, std::string(101, 'x')),
              IsError(ErrorKind::kValidation, "invalid identifier"));
  EXPECT_THAT(get_import_session(*state_.db, "   "), IsError(ErrorKind::kValidation, "invalid identifier"));
  // The id is not trimmed: " s1 " passes validation but finds no session.
  EXPECT_THAT(get_import_session(*state_.db, " s1 "), IsErrorKind(ErrorKind::kNotFound));
  auto found = get_import_session(*state_.db, "s1");
  ASSERT_THAT(found, IsOk());
  EXPECT_EQ(found->created_at, 5);
  EXPECT_EQ(found->completed_at, std::nullopt);
}

TEST_F(ImportSessions, AColumnOfTheWrongTypeIsADatabaseError) {
  add_session("s1", 5, -1);
  exec("UPDATE import_sessions SET total_rows='many' WHERE id='s1'");
  auto db = state_.db->lock();
  // Both the single load and the list fail with kDatabase rather than skipping or zeroing the bad
  // value.
  EXPECT_THAT(load_import_session(*db, "s1"), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_THAT(list_import_sessions(*db), IsErrorKind(ErrorKind::kDatabase));
}

TEST_F(ImportSessions, AuditRowIsAContactEventOfTheLocalUser) {
  {
    auto db = state_.db->lock();
    // occurred_at is taken from the 42 passed in, as the expected row shows, not from the clock.
    ASSERT_THAT(write_import_audit(*db, *clock_, "contact_import.prepared", "import_session", "s1", 42,
                                   R"({"validRows":1})"),
                IsOk());
  }
  // The columns are joined with '|' and coalesce turns the NULL actor_id into '-', so one string
  // check covers actor type, the missing actor and the category.
  EXPECT_EQ(text("SELECT event_type||'|'||entity_type||'|'||entity_id||'|'||actor_type||'|'||"
                 "coalesce(actor_id,'-')||'|'||occurred_at||'|'||summary_json_redacted||'|'||event_category "
                 "FROM audit_events WHERE entity_id='s1'"),
            R"(contact_import.prepared|import_session|s1|local_user|-|42|{"validRows":1}|contact)");
}

}  // namespace
}  // namespace lumapost::imports
