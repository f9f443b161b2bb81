// The database lock is not re-entrant: a thread that asks again while holding it would wait on
// itself forever, so debug builds stop there at once instead.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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

// The import job releases the lock between batches and asks again at once: a command already
// waiting must run first, not after the whole job.
TEST(DatabaseLock, IsHandedOverInTheOrderItWasAskedFor) {
  auto database = memory_database();
  std::vector<std::string> order;
  std::optional<Database::Locked> held = database->lock();
  std::thread waiter([&] {
    auto turn = database->lock();
    order.emplace_back("waiter");
  });
  while (database->waiting_for_testing() < 1) std::this_thread::yield();
  held.reset();
  {
    auto again = database->lock();
    order.emplace_back("releaser");
  }
  waiter.join();
  EXPECT_EQ(order, (std::vector<std::string>{"waiter", "releaser"}));
  EXPECT_EQ(database->waiting_for_testing(), 0u);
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
