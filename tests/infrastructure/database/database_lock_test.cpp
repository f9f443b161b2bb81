// The database lock is not re-entrant: a thread that asks again while holding it would wait on
// itself forever, so debug builds stop there at once instead.
#include <gtest/gtest.h>

#include <thread>

#include "infrastructure/database/database.h"

namespace lumapost {
namespace {

std::unique_ptr<Database> memory_database() {
  auto connection = db::Connection::open(":memory:");
  EXPECT_TRUE(connection.has_value());
  return std::make_unique<Database>(std::move(*connection));
}

TEST(DatabaseLock, IsFreeAgainAfterReleaseAndAcrossMovesAndThreads) {
  auto database = memory_database();
  {
    auto held = database->lock();
    auto moved = std::move(held);
    std::optional<Database::Locked> other;
    std::thread([&] { other = database->try_lock(); }).join();
    EXPECT_FALSE(other.has_value());
  }
  auto again = database->try_lock();
  EXPECT_TRUE(again.has_value());
  again.reset();
  std::thread([&] { EXPECT_TRUE(database->try_lock().has_value()); }).join();
}

#ifndef NDEBUG
TEST(DatabaseLockDeathTest, SameThreadAskingAgainAbortsInsteadOfDeadlocking) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto database = memory_database();
  EXPECT_DEATH(
      {
        auto held = database->lock();
        auto again = database->lock();
      },
      "already holds the database lock");
  EXPECT_DEATH(
      {
        auto held = database->lock();
        auto again = database->try_lock();
      },
      "already holds the database lock");
}
#endif

}  // namespace
}  // namespace lumapost
