#include "infrastructure/database/bulk_write.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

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

}  // namespace
}  // namespace lumapost::db
