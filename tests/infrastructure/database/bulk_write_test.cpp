#include "infrastructure/database/bulk_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "infrastructure/database/db_test_support.h"

namespace lumapost::db {
namespace {

std::vector<std::string> spacing(Database& database) {
  auto db = database.lock();
  return lumapost::testing::rows(*db, "PRAGMA wal_autocheckpoint");
}

TEST(BulkWriteCheckpoints, SpacesCheckpointsWhileAliveAndRestoresTheUsualSpacing) {
  auto connection = Connection::open(":memory:");
  ASSERT_TRUE(connection);
  ASSERT_TRUE((*connection)->execute(kUsualWalCheckpointPragma));
  Database database(std::move(*connection));
  {
    auto spaced = BulkWriteCheckpoints::begin(database);
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spacing(database), std::vector<std::string>{std::to_string(kBulkWriteCheckpointPages)});
    // Moved from, the first scope restores nothing; the second one does, once.
    std::optional<BulkWriteCheckpoints> moved(std::move(*spaced));
    EXPECT_EQ(spacing(database), std::vector<std::string>{std::to_string(kBulkWriteCheckpointPages)});
  }
  EXPECT_EQ(spacing(database), std::vector<std::string>{"1000"});
}

// The early writeback must reach the WAL beside a database file (a wrong name would only make
// imports slow again, silently), follow a move, and stay out of the way of an in-memory database.
TEST(BulkWriteCheckpoints, WritesBackTheWalOfAFileDatabaseOnly) {
  lumapost::testing::ScratchFolder folder;
  std::filesystem::create_directories(folder.path());
  struct Case {
    std::string path;
    bool writes_back;
  };
  for (const Case& c : {Case{":memory:", false}, Case{(folder.path() / "wal.db").string(), true}}) {
    SCOPED_TRACE(c.path);
    auto connection = Connection::open(c.path);
    ASSERT_TRUE(connection);
    ASSERT_TRUE((*connection)->execute("PRAGMA journal_mode = WAL"));
    ASSERT_TRUE((*connection)->execute("CREATE TABLE t (x)"));
    Database database(std::move(*connection));
    auto spaced = BulkWriteCheckpoints::begin(database);
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->writes_back_wal(), c.writes_back);
    ASSERT_TRUE(database.lock()->execute("INSERT INTO t VALUES (1)"));
    spaced->after_commit();
    const BulkWriteCheckpoints moved(std::move(*spaced));
    EXPECT_EQ(moved.writes_back_wal(), c.writes_back);
    EXPECT_FALSE(spaced->writes_back_wal());
    moved.after_commit();
    EXPECT_EQ(lumapost::testing::one(*database.lock(), "SELECT count(*) FROM t"), "1");
  }
}

}  // namespace
}  // namespace lumapost::db
