/*
 * Tests prepare_cached, which gives back the same statement for the same SQL text, reset before
 * reuse. It also tests the strict column readers. These refuse a value whose stored type differs
 * from the one asked for, and refuse NULL except in the optional readers.
 */
#include <gtest/gtest.h>

#include "infrastructure/database/sqlite.h"
#include "support/expected_matchers.h"

namespace lumapost::db {
namespace {

using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;
using lumapost::testing::IsOkAndHolds;

TEST(StatementCache, PreparesOnceAndHandsTheStatementOutFresh) {
  auto conn = Connection::open(":memory:");
  ASSERT_THAT(conn, IsOk());
  Connection& c = **conn;
  ASSERT_THAT(c.execute("CREATE TABLE t (n INTEGER)"), IsOk());
  ASSERT_THAT(c.execute("INSERT INTO t VALUES (1),(2)"), IsOk());
  constexpr char kSql[] = "SELECT n FROM t WHERE n>=?1 ORDER BY n";
  Statement* first = nullptr;
  {
    auto stmt = c.prepare_cached(kSql);
    ASSERT_THAT(stmt, IsOk());
    first = &**stmt;
    (*stmt)->bind(1, 1);
    ASSERT_THAT((*stmt)->step(), IsOkAndHolds(true));  // left mid-way: the handle resets it
  }
  auto again = c.prepare_cached(kSql);
  ASSERT_THAT(again, IsOk());
  // The same SQL gives back the same object. Its new bind of 2 and first row of 2 show that the
  // earlier half-read step left nothing behind.
  EXPECT_EQ(&**again, first);
  (*again)->bind(1, 2);
  ASSERT_THAT((*again)->step(), IsOkAndHolds(true));
  EXPECT_EQ((*again)->column_int64(0), 2);
  // SQL that fails to prepare is reported as a database error.
  EXPECT_THAT(c.prepare_cached("SELECT nothing FROM nowhere"), IsErrorKind(ErrorKind::kDatabase));
}

TEST(StrictColumns, RefuseOtherTypesAndNullWhereAValueIsRequired) {
  auto conn = Connection::open(":memory:");
  ASSERT_THAT(conn, IsOk());
  // Columns 0 to 5 are text, integer, NULL, real, blob, and a blob cast to text whose byte is not
  // valid UTF-8.
  auto stmt = (*conn)->prepare("SELECT 'text', 7, NULL, 2.5, x'00', CAST(x'ff' AS TEXT)");
  ASSERT_THAT(stmt, IsOk());
  ASSERT_THAT(stmt->step_row(), IsOk());
  EXPECT_THAT(stmt->strict_text(0), IsOkAndHolds(std::string("text")));
  EXPECT_THAT(stmt->strict_int64(1), IsOkAndHolds(7));
  EXPECT_THAT(stmt->strict_optional_text(2), IsOkAndHolds(std::nullopt));
  EXPECT_THAT(stmt->strict_optional_int64(2), IsOkAndHolds(std::nullopt));
  EXPECT_THAT(stmt->strict_int64(0), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_THAT(stmt->strict_text(1), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_THAT(stmt->strict_text(2), IsErrorKind(ErrorKind::kDatabase));
  // The real 2.5 is refused as an integer rather than truncated.
  EXPECT_THAT(stmt->strict_int64(3), IsErrorKind(ErrorKind::kDatabase));
  // The optional readers accept NULL only; a blob is still the wrong type.
  EXPECT_THAT(stmt->strict_optional_text(4), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_THAT(stmt->strict_text(5), IsErrorKind(ErrorKind::kDatabase));  // not UTF-8
}

}  // namespace
}  // namespace lumapost::db
