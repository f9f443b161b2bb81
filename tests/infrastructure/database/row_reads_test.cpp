/*
 * Tests the row-reading helpers against an in-memory table of three rows, one of which has a NULL
 * name. The fixture's read method fills a Row through read_columns, which reads each column
 * according to the type of the member it fills. collect_rows, query_one, count_of, read_found and
 * exists_of are then each run on that data. The tests show how each helper tells no row, a NULL in
 * a required column and a statement fault apart.
 */
#include "infrastructure/database/row_reads.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "infrastructure/database/db_test_support.h"
#include "support/expected_matchers.h"

namespace lumapost::db {
namespace {

using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;
using lumapost::testing::IsOkAndHolds;

// The plain members must get a value in every row read, while the optional ones take NULL as
// std::nullopt. count starts at -1 so that a read which never reaches it stands apart from the
// table's counts of 3, 0 and 1.
struct Row {
  std::string name;
  std::optional<std::string> note;
  std::int64_t count = -1;
  std::optional<std::int64_t> at;
  bool flag = false;
};

class RowReads : public lumapost::testing::MemoryDatabaseTest {
 protected:
  void SetUp() override {
    // The third row has a NULL name and serves as the unreadable row below. The flag of 2 in row
    // 'a' checks that any non-zero integer reads as true.
    open_with(
        "CREATE TABLE t (name TEXT, note TEXT, count INTEGER, at INTEGER, flag INTEGER);"
        "INSERT INTO t VALUES ('a', NULL, 3, NULL, 2), ('b', 'n', 0, 7, 0), (NULL, 'x', 1, 1, 1)");
  }

  // Reads the five columns in order into a fresh Row. An error from read_columns is returned in
  // place of the Row, so a Row only comes back when every column was read.
  Result<Row> read(const Statement& row) {
    Row r;
    LP_TRY_STATUS(read_columns(row, r.name, r.note, r.count, r.at, r.flag));
    return r;
  }
};

TEST_F(RowReads, ReadsEachColumnByTheMembersTypeAndCollectsEveryRow) {
  // The WHERE drops the NULL-name row so every read succeeds, and ordering by name puts 'a' first.
  auto rows = db_->prepare("SELECT name, note, count, at, flag FROM t WHERE name IS NOT NULL ORDER BY name");
  ASSERT_THAT(rows, IsOk());
  auto all = collect_rows<Row>(*rows, [&](const Statement& row) { return read(row); });
  ASSERT_THAT(all, IsOk());
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[0].name, "a");
  EXPECT_EQ((*all)[0].note, std::nullopt);
  EXPECT_EQ((*all)[0].count, 3);
  EXPECT_EQ((*all)[0].at, std::nullopt);
  EXPECT_TRUE((*all)[0].flag);  // any value but 0
  EXPECT_EQ((*all)[1].note, "n");
  EXPECT_EQ((*all)[1].at, 7);
  EXPECT_FALSE((*all)[1].flag);
}

TEST_F(RowReads, ANullInARequiredColumnFailsTheRowAndTheWholeList) {
  // name IS NULL is 1 for the third row and 0 for the others, so DESC puts the unreadable row
  // first and the first step lands on it.
  auto rows = db_->prepare("SELECT name, note, count, at, flag FROM t ORDER BY name IS NULL DESC");
  ASSERT_THAT(rows, IsOk());
  ASSERT_THAT(rows->step(), IsOkAndHolds(true));
  Row partial;
  // name is a plain std::string and comes first, so its NULL fails the read with a database error
  // before note is touched.
  EXPECT_THAT(read_columns(*rows, partial.name, partial.note), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_EQ(partial.note, std::nullopt);  // not reached
  // Rewinds the statement so collect_rows starts again at the NULL-name row. One failing row makes
  // the whole collection an error rather than a shorter list.
  rows->reset();
  EXPECT_THAT(collect_rows<Row>(*rows, [&](const Statement& row) { return read(row); }),
              IsErrorKind(ErrorKind::kDatabase));
}

TEST_F(RowReads, ReadsFromAGivenColumn) {
  auto rows = db_->prepare("SELECT name, count, at FROM t WHERE name = 'b'");
  ASSERT_THAT(rows, IsOk());
  ASSERT_THAT(rows->step(), IsOkAndHolds(true));
  std::int64_t count = -1;
  std::optional<std::int64_t> at;
  // Starting at column 1 skips name, so count reads column 1 and at reads column 2. For 'b' those
  // are 0 and 7.
  ASSERT_THAT(read_columns_from(*rows, 1, count, at), IsOk());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(at, 7);
}

TEST_F(RowReads, QueryOneBindsTextsAndTellsNoRowFromAFault) {
  auto first_count = [](const Statement& row) { return row.strict_int64(0); };
  // query_one binds the given texts to the parameters in order and returns the mapped first row
  // inside an optional.
  EXPECT_THAT(query_one(*db_, "SELECT count FROM t WHERE name = ?1", {"a"}, first_count),
              IsOkAndHolds(std::optional<std::int64_t>(3)));
  // No row is named 'zz', which gives an ok result holding an empty optional, so absence is not an
  // error here.
  EXPECT_THAT(query_one(*db_, "SELECT count FROM t WHERE name = ?1", {"zz"}, first_count),
              IsOkAndHolds(std::optional<std::int64_t>()));
  // A std::nullopt value binds NULL. IS matches NULL where = would not, which finds the third
  // row's count of 1.
  EXPECT_THAT(query_one(*db_, "SELECT count FROM t WHERE name IS ?1", {std::nullopt}, first_count),
              IsOkAndHolds(std::optional<std::int64_t>(1)));
  // Giving fewer values than the statement has parameters is a database error, not an empty
  // result.
  EXPECT_THAT(query_one(*db_, "SELECT count FROM t WHERE name = ?1", {}, first_count),
              IsErrorKind(ErrorKind::kDatabase));

  // count_of reads the single integer of the first row. note IS NOT 'x' keeps the NULL note of 'a'
  // and the 'n' of 'b', giving 2.
  EXPECT_THAT(count_of(*db_, "SELECT count(*) FROM t WHERE note IS NOT ?1", {"x"}), IsOkAndHolds(2));
  // Unlike query_one, count_of treats a statement that returns no row as a database error.
  EXPECT_THAT(count_of(*db_, "SELECT count FROM t WHERE name = ?1", {"zz"}), IsErrorKind(ErrorKind::kDatabase));
  auto count = db_->prepare("SELECT count(*) FROM t");
  ASSERT_THAT(count, IsOk());
  // read_count works on an already prepared statement; the table holds 3 rows.
  EXPECT_THAT(read_count(*count), IsOkAndHolds(3));
}

TEST_F(RowReads, ReadFoundFillsTheMembersOrLeavesThemAsTheyWere) {
  std::string name = "unset";
  std::optional<std::int64_t> at = 99;
  bool flag = true;
  // Only row 'b' has note 'n', and its values overwrite all three variables, including at, which
  // was 99 before.
  EXPECT_THAT(read_found(*db_, "SELECT name, at, flag FROM t WHERE note = ?1", {"n"}, name, at, flag), IsOk());
  EXPECT_EQ(name, "b");
  EXPECT_EQ(at, 7);
  EXPECT_FALSE(flag);

  name = "unset";
  // A statement that matches no row gives kNotFound and writes none of the members.
  EXPECT_THAT(read_found(*db_, "SELECT name, at FROM t WHERE note = ?1", {"zz"}, name, at),
              IsErrorKind(ErrorKind::kNotFound));
  EXPECT_EQ(name, "unset");
  // A row that is there but cannot be read is a database fault, not a missing record.
  EXPECT_THAT(read_found(*db_, "SELECT name FROM t WHERE note = ?1", {"x"}, name), IsErrorKind(ErrorKind::kDatabase));
  // A missing parameter value is a database fault, as it is with query_one.
  EXPECT_THAT(read_found(*db_, "SELECT name FROM t WHERE note = ?1", {}, name), IsErrorKind(ErrorKind::kDatabase));
}

TEST_F(RowReads, ExistsOfIsTrueForAnyNumberButZero) {
  // exists_of reads the first column of the first row as a truth value. 'b' with note 'n' exists,
  // giving 1.
  EXPECT_THAT(exists_of(*db_, "SELECT EXISTS(SELECT 1 FROM t WHERE name = ?1 AND note IS ?2)", {"b", "n"}),
              IsOkAndHolds(true));
  EXPECT_THAT(exists_of(*db_, "SELECT EXISTS(SELECT 1 FROM t WHERE name = ?1)", {"zz"}), IsOkAndHolds(false));
  // The column need not come from EXISTS. The flag of 'a' is 2, and any non-zero value counts as
  // true.
  EXPECT_THAT(exists_of(*db_, "SELECT flag FROM t WHERE name = ?1", {"a"}), IsOkAndHolds(true));
  // A statement that returns no row is a database error, not false.
  EXPECT_THAT(exists_of(*db_, "SELECT flag FROM t WHERE name = ?1", {"zz"}), IsErrorKind(ErrorKind::kDatabase));
}

}  // namespace
}  // namespace lumapost::db
