/*
 * Checks the order and count of the built-in migration list, and that a fresh run yields the
 * schema written in expected_schema.txt. It also checks how run_migrations treats a failing step
 * and versions already recorded in schema_migrations. The last two tests pass small hand-written
 * lists and read back schema_migrations and sqlite_schema to see which steps took effect.
 */
#include "infrastructure/database/migrations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fakes/fake_clock.h"
#include "infrastructure/database/db_test_support.h"
#include "support/expected_matchers.h"

namespace lumapost::db {
namespace {

using lumapost::testing::FakeClock;
using lumapost::testing::IsError;
using lumapost::testing::IsOk;
using lumapost::testing::one;
using lumapost::testing::open_memory_database;

TEST(Migrations, BuiltInListIsAscendingWithVersion43Skipped) {
  const auto list = built_in_migrations();
  // With version 43 absent, the index runs one behind the version from 44 on: list[41] is 42, but
  // list[43] is 45.
  ASSERT_EQ(list.size(), 51u);
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].version, list[i].version);
  EXPECT_EQ(list[41].version, 42);
  EXPECT_EQ(list[43].version, 45);
  EXPECT_EQ(list[44].version, 46);
  EXPECT_EQ(list[45].version, 47);
  EXPECT_EQ(list[46].version, 48);
  EXPECT_EQ(list[46].name, "campaign_recipient_counts");
  EXPECT_EQ(list[47].version, 49);
  EXPECT_EQ(list[47].name, "contact_search_entry_kept");
  EXPECT_EQ(list[48].version, 50);
  EXPECT_EQ(list[48].name, "contact_phone_digit_sets");
  EXPECT_EQ(list[49].version, 51);
  EXPECT_EQ(list[49].name, "lighter_write_triggers");
  EXPECT_EQ(list.back().version, 52);
  EXPECT_EQ(list.back().name, "trigger_value_lists");
}

TEST(Migrations, FreshDatabaseMatchesTheExpectedSchema) {
  auto c = open_memory_database();
  ASSERT_THAT(run_migrations(*c), IsOk());
  // The fixture is read from the source tree, so any schema change needs a matching edit of that
  // file.
  std::ifstream fixture(std::string(LUMAPOST_SOURCE_DIR) + "/tests/infrastructure/database/expected_schema.txt");
  ASSERT_TRUE(fixture.good());
  std::stringstream expected;
  expected << fixture.rdbuf();
  EXPECT_EQ(lumapost::testing::dump_schema(*c), expected.str());
}

TEST(Migrations, AFailingMigrationRollsBackWholeAndLaterOnesAreNotTried) {
  // Version 2 creates b and writes a row into a, then fails on a second CREATE TABLE a; the checks
  // below show that none of its work survives.
  const SchemaMigration list[] = {
      {1, "first", "CREATE TABLE a (x INTEGER);"},
      {2, "second", "CREATE TABLE b (x INTEGER); INSERT INTO a VALUES (1); CREATE TABLE a (y INTEGER);"},
      {3, "third", "CREATE TABLE c (x INTEGER);"},
  };
  auto c = open_memory_database();
  FakeClock clock;
  EXPECT_THAT(run_migrations(*c, list, clock), IsError(ErrorKind::kMigration, "version 2: table a already exists"));
  // Only version 1 is recorded, stamped with the fake clock's time.
  EXPECT_EQ(one(*c, "SELECT group_concat(version || ':' || name || ':' || applied_at) FROM schema_migrations"),
            "1:first:1767225600000");
  EXPECT_EQ(one(*c, "SELECT group_concat(name) FROM sqlite_schema WHERE type = 'table' AND name IN ('a', 'b', 'c')"),
            "a");
  // Table a is empty: the row inserted by the failed step was rolled back along with it.
  EXPECT_EQ(one(*c, "SELECT count(*) FROM a"), "0");
  // No transaction is left open after the failure.
  EXPECT_FALSE(c->in_transaction());
}

TEST(Migrations, AppliesAMissingVersionBelowTheHighestAndSkipsAppliedOnes) {
  const SchemaMigration list[] = {
      {1, "first", "CREATE TABLE a (x INTEGER);"},
      {2, "second", "CREATE TABLE b (x INTEGER);"},
  };
  auto c = open_memory_database();
  // Records version 2 as applied without creating its table b, so a run that still executed
  // version 2 would leave b behind.
  lumapost::testing::exec(*c,
                          "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                          "applied_at INTEGER NOT NULL); INSERT INTO schema_migrations VALUES (2, 'second', 5);");
  ASSERT_THAT(run_migrations(*c, list), IsOk());
  // Only a exists: version 1 ran although it lies below the recorded 2, and version 2 was skipped
  // without running its SQL.
  EXPECT_EQ(one(*c, "SELECT group_concat(name) FROM sqlite_schema WHERE name IN ('a', 'b')"), "a");
  EXPECT_EQ(one(*c, "SELECT count(*) FROM schema_migrations"), "2");
}

}  // namespace
}  // namespace lumapost::db
