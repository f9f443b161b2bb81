/*
 * Tests the write helpers on an in-memory table whose id is the primary key and whose name is NOT
 * NULL. run_bound binds each argument to ?1, ?2 and so on according to its C++ type, then runs the
 * statement. change_found also runs a statement, and reports kNotFound when it changed no row.
 * stored() reads the table back so each test can check what its writes left behind.
 */
#include "infrastructure/database/row_writes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "infrastructure/database/db_test_support.h"
#include "support/expected_matchers.h"

namespace lumapost::db {
namespace {

using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;
using ::testing::ElementsAre;

constexpr char kInsert[] = "INSERT INTO t (id, name, count, flag, note) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr char kRename[] = "UPDATE t SET name = ?1 WHERE id = ?2";
constexpr char kDelete[] = "DELETE FROM t WHERE id = ?1";

class RowWrites : public lumapost::testing::MemoryDatabaseTest {
 protected:
  void SetUp() override {
    open_with("CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT NOT NULL, count INTEGER, flag INTEGER, note TEXT)");
  }

  // Rows come back ordered by id, each as its columns joined by '|' with NULL spelled out, as the
  // expectations below show.
  std::vector<std::string> stored() { return lumapost::testing::rows(*db_, "SELECT id, name, count, flag, note FROM t ORDER BY id"); }
};

TEST_F(RowWrites, RunBoundBindsEachValueByItsTypeInOrder) {
  const std::string name = "Ana";
  // A bool true binds as 1 and an empty optional as NULL, which gives "a|Ana|7|1|NULL".
  ASSERT_THAT(run_bound(*db_, kInsert, "a", name, std::int64_t{7}, true, std::optional<std::string>()), IsOk());
  // A string_view, a plain literal, an int and an engaged optional<string_view> all bind as well,
  // and false is stored as 0.
  ASSERT_THAT(run_bound(*db_, kInsert, std::string_view("b"), "Bo", 0, false, std::optional<std::string_view>("x")),
              IsOk());
  EXPECT_THAT(stored(), ElementsAre("a|Ana|7|1|NULL", "b|Bo|0|0|x"));
}

TEST_F(RowWrites, RunBoundReportsTheStatementsFaultAsADatabaseError) {
  ASSERT_THAT(run_bound(*db_, kInsert, "a", "Ana", 1, true, "n"), IsOk());
  EXPECT_THAT(run_bound(*db_, kInsert, "a", "Again", 1, true, "n"), IsErrorKind(ErrorKind::kDatabase));  // same id
  // Three values for a statement with two parameters fails instead of dropping the extra value.
  EXPECT_THAT(run_bound(*db_, kRename, "Zed", "a", "one value too many"), IsErrorKind(ErrorKind::kDatabase));
  // Neither failed write left a trace, so only the first insert is stored.
  EXPECT_THAT(stored(), ElementsAre("a|Ana|1|1|n"));
}

TEST_F(RowWrites, ChangeFoundIsNotFoundOnlyWhenNoRowChanged) {
  ASSERT_THAT(run_bound(*db_, kInsert, "a", "Ana", 1, true, "n"), IsOk());
  ASSERT_THAT(run_bound(*db_, kInsert, "b", "Bo", 2, false, "m"), IsOk());
  EXPECT_THAT(change_found(*db_, kRename, "Zed", "a"), IsOk());
  EXPECT_THAT(change_found(*db_, kRename, "Zed", "a"), IsOk());  // the same value still changes the row
  // kNotFound comes from the change count being zero, not from the statement failing.
  EXPECT_THAT(change_found(*db_, kRename, "Zed", "missing"), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(change_found(*db_, kDelete, "b"), IsOk());
  EXPECT_THAT(change_found(*db_, kDelete, "b"), IsErrorKind(ErrorKind::kNotFound));
  // A statement that fails keeps its own error, though it changed no row either.
  EXPECT_THAT(change_found(*db_, "UPDATE t SET name = NULL WHERE id = ?1", "a"), IsErrorKind(ErrorKind::kDatabase));
  // The failed NULL rename left 'Zed' in place, and the deleted 'b' is gone.
  EXPECT_THAT(stored(), ElementsAre("a|Zed|1|1|n"));
}

}  // namespace
}  // namespace lumapost::db
