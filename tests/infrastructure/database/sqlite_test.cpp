/*
 * Tests the SQLite connection wrapper: binding and stepping statements, Transaction scoping, and
 * DurableSync raising the synchronous level around a transaction. It also covers how engine
 * failures map to ErrorKind values. Each test opens its own connection, in memory unless a real
 * file is needed to hit a file-size limit or to hold bytes that are not a database.
 */
#include "infrastructure/database/sqlite.h"
#include "infrastructure/database/durable_sync.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "domain/app_error.h"
#include "support/expected_matchers.h"

namespace lumapost::db {
namespace {

using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;

TEST(SqliteConnection, BindsStepsAndRollsBackAnUncommittedTransaction) {
  auto conn = Connection::open(":memory:");
  ASSERT_THAT(conn, IsOk());
  Connection& c = **conn;
  ASSERT_THAT(c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"), IsOk());
  {
    // A Transaction that leaves scope without commit rolls back, and the connection is out of a
    // transaction afterwards.
    auto tx = Transaction::begin(c, TransactionMode::kImmediate);
    ASSERT_THAT(tx, IsOk());
    auto ins = c.prepare("INSERT INTO t (id, name) VALUES (?, ?)");
    ASSERT_THAT(ins, IsOk());
    // The text is bound as a value, so its quote and DROP TABLE are stored as characters and never
    // run.
    ASSERT_THAT(ins->bind(1, 1).bind(2, "a'); DROP TABLE t; --").run(), IsOk());
  }  // no commit: rolled back
  auto count = c.prepare("SELECT COUNT(*) FROM t");
  ASSERT_THAT(count, IsOk());
  ASSERT_THAT(count->step_row(), IsOk());
  // Zero rows: the insert went with the rollback, and the table still exists since the count query
  // runs.
  EXPECT_EQ(count->column_int64(0), 0);
  EXPECT_FALSE(c.in_transaction());
}

TEST(SqliteConnection, DurableTransactionCommitsAndLeavesTheConnectionAtNormalSync) {
  auto conn = Connection::open(":memory:");
  ASSERT_THAT(conn, IsOk());
  Connection& c = **conn;
  // The test starts from NORMAL so it can see DurableSync lift the level and then put it back.
  ASSERT_THAT(c.execute_script("PRAGMA synchronous = NORMAL; CREATE TABLE t (id INTEGER PRIMARY KEY)"), IsOk());
  {
    // DurableSync is raised before the transaction begins and outlives its commit, and it restores
    // the level when it leaves scope.
    auto durable = DurableSync::raise(c);
    ASSERT_THAT(durable, IsOk());
    auto tx = Transaction::begin(c, TransactionMode::kImmediate);
    ASSERT_THAT(tx, IsOk());
    ASSERT_THAT(c.execute("INSERT INTO t (id) VALUES (1)"), IsOk());
    ASSERT_THAT(tx->commit(), IsOk());
  }
  EXPECT_FALSE(c.in_transaction());
  auto read = c.prepare("SELECT (SELECT count(*) FROM t), (SELECT synchronous FROM pragma_synchronous)");
  ASSERT_THAT(read, IsOk());
  ASSERT_THAT(read->step_row(), IsOk());
  EXPECT_EQ(read->column_int64(0), 1);
  EXPECT_EQ(read->column_int64(1), 1) << "every later commit would pay for a full sync";
}

// BEGIN, COMMIT and ROLLBACK are kept prepared on the connection: each must run afresh every time,
// also after a COMMIT that failed, and the synchronous level must still follow each DurableSync.
TEST(SqliteConnection, RepeatedTransactionsRunTheirStatementsAfreshAfterFailuresAndRollbacks) {
  auto conn = Connection::open(":memory:");
  ASSERT_THAT(conn, IsOk());
  Connection& c = **conn;
  // The foreign key is deferred, so a dangling reference is caught only at COMMIT, which gives a
  // commit that fails on demand.
  ASSERT_THAT(c.execute_script("PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;"
                               "CREATE TABLE p (id INTEGER PRIMARY KEY);"
                               "CREATE TABLE k (p INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)"),
              IsOk());
  const auto read = [&c](const char* sql) {
    auto stmt = c.prepare(sql);
    EXPECT_THAT(stmt, IsOk());
    EXPECT_THAT(stmt->step_row(), IsOk());
    return stmt->column_int64(0);
  };
  // The second round runs the same BEGIN, COMMIT and ROLLBACK again after the first round's failed
  // commit and abandoned transaction.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    {
      auto durable = DurableSync::raise(c);
      ASSERT_THAT(durable, IsOk());
      // FULL while DurableSync is held; it drops back to NORMAL once it is gone.
      EXPECT_EQ(read("PRAGMA synchronous"), 2);
      auto tx = Transaction::begin(c, TransactionMode::kImmediate);
      ASSERT_THAT(tx, IsOk());
      ASSERT_THAT(c.execute("INSERT INTO p DEFAULT VALUES"), IsOk());
      ASSERT_THAT(tx->commit(), IsOk());
    }
    EXPECT_EQ(read("PRAGMA synchronous"), 1);
    {
      auto tx = Transaction::begin(c);
      ASSERT_THAT(tx, IsOk());
      ASSERT_THAT(c.execute("INSERT INTO k (p) VALUES (99)"), IsOk());
      EXPECT_THAT(tx->commit(), IsErrorKind(ErrorKind::kDatabase));  // the deferred key fails here
      // The failed commit leaves the transaction open, so the Transaction leaving scope has to
      // roll it back.
      EXPECT_TRUE(c.in_transaction());
    }
    EXPECT_FALSE(c.in_transaction()) << "the failed commit is rolled back";
    {
      auto tx = Transaction::begin(c);
      ASSERT_THAT(tx, IsOk());
      ASSERT_THAT(c.execute("INSERT INTO p DEFAULT VALUES"), IsOk());
    }  // abandoned: rolled back
    EXPECT_FALSE(c.in_transaction());
    // Only the durable insert of each round is kept, so p holds 1 row after round 1 and 2 after
    // round 2.
    EXPECT_EQ(read("SELECT count(*) FROM p"), round);
    EXPECT_EQ(read("SELECT count(*) FROM k"), 0);
  }
}

TEST(SqliteConnection, ConstraintFailureIsADatabaseErrorAndMissingRowIsNotNotFound) {
  auto conn = Connection::open(":memory:");
  ASSERT_THAT(conn, IsOk());
  Connection& c = **conn;
  ASSERT_THAT(c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"), IsOk());
  auto ins = c.prepare("INSERT INTO t (id, name) VALUES (?, ?)");
  ASSERT_THAT(ins, IsOk());
  // NULL into the NOT NULL name is a constraint failure, reported as kDatabase.
  EXPECT_THAT(ins->bind(1, 1).bind_null(2).run(), IsErrorKind(ErrorKind::kDatabase));
  auto sel = c.prepare("SELECT name FROM t WHERE id = ?");
  ASSERT_THAT(sel, IsOk());
  // step_row on a query that finds no row is a database error as well, not kNotFound.
  EXPECT_THAT(sel->bind(1, 99).step_row(), IsErrorKind(ErrorKind::kDatabase));
  auto bad = c.prepare("SELECT name FROM t WHERE id = ?");
  ASSERT_THAT(bad, IsOk());
  // Index 7 is beyond the statement's one parameter. The bind does not fail at once; the error
  // comes out of step.
  EXPECT_THAT(bad->bind(7, 1).step(), IsErrorKind(ErrorKind::kDatabase)) << "bad parameter index";
}

TEST(SqliteConnection, AWriteBeyondTheFileSizeLimitIsStorageFull) {
  // The process id keeps concurrent runs from sharing a directory.
  const auto dir = std::filesystem::temp_directory_path() / ("lumapost-fsize-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto conn = Connection::open((dir / "t.db").string());
  ASSERT_THAT(conn, IsOk());
  ASSERT_THAT((*conn)->execute("CREATE TABLE t (b BLOB)"), IsOk());
  // As on a disk whose quota or file-size limit is reached: the write fails with EFBIG.
  struct sigaction ignore {
  }, previous{};
  // Ignoring SIGXFSZ makes an over-limit write fail with EFBIG instead of the signal ending the
  // process.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // 64 KiB is far below the 1 MiB blob, so the insert must overrun the limit.
  small.rlim_cur = 64 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto insert = (*conn)->prepare("INSERT INTO t (b) VALUES (zeroblob(1048576))");
  ASSERT_THAT(insert, IsOk());
  // The result is held and checked only after the limit and the handler are restored.
  auto written = insert->run();
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_THAT(written, IsErrorKind(ErrorKind::kDatabaseFull));
  // Closes the connection before its directory is removed.
  conn->reset();
  std::filesystem::remove_all(dir);
}

TEST(SqliteConnection, NotADatabaseIsCorrupt) {
  const std::string path = ::testing::TempDir() + "/not_a_db.sqlite";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is plainly not an sqlite file, it is long enough to have a header..........", f);
  std::fclose(f);
  auto conn = Connection::open(path);
  // Opening succeeds; the first statement reads the file and reports kDatabaseCorrupt.
  ASSERT_THAT(conn, IsOk());
  EXPECT_THAT((*conn)->execute("SELECT COUNT(*) FROM sqlite_schema"), IsErrorKind(ErrorKind::kDatabaseCorrupt));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace lumapost::db
