/*
 * Checks AppError end to end. It covers the text each error kind formats to, and how each kind
 * becomes a CommandError with a code, message key, retry flag and safe detail. It also checks the
 * fixed member order of that error's JSON and how SQLite result codes are sorted into kinds. The
 * table must list one case per ErrorKind, in the order the kinds are declared, so adding a kind
 * without a row fails the first test.
 */
#include "domain/app_error.h"

#include <gtest/gtest.h>

#include <vector>

#include "commands/command_error.h"

namespace lumapost {
namespace {

struct KindCase {
  AppError error;
  const char* text;
  const char* code;
  const char* message_key;
  bool retryable;
  // nullptr means detail_safe has no value. In JSON this becomes null.
  const char* detail_safe;  // nullptr: JSON null
};

// Wraps a SQLite result code with a fixed statement text. Neither the statement nor the code
// reaches the formatted text or the safe detail of database errors.
AppError db(int code) { return AppError::from_database(DatabaseError{code, "stmt"}); }

// The position of each row is the expected numeric value of its kind. Row 6 (code 11) and row 7
// (integrity_failed) share DATABASE_INTEGRITY_FAILED but are separate kinds. Detail passes through
// for validation, conflict and similar kinds. It is withheld for not-found, database, integrity
// and filesystem errors, which is why the "page 3" detail is dropped.
std::vector<KindCase> kind_cases() {
  return {
      {AppError::validation("bad"), "validation failed: bad", "VALIDATION_ERROR", "errors.validation", false, "bad"},
      {AppError::not_found(), "record not found", "NOT_FOUND", "errors.notFound", false, nullptr},
      {AppError::conflict("c"), "operation conflicts with current state: c", "CONFLICT", "errors.conflict", false,
       "c"},
      {db(1), "database operation failed", "DATABASE_ERROR", "errors.database", true, nullptr},
      {db(5), "database is busy or locked", "DATABASE_BUSY", "errors.databaseBusy", true, nullptr},
      {db(13), "database storage is full", "DATABASE_FULL", "errors.databaseFull", false, nullptr},
      {db(11), "database is corrupt or is not a database", "DATABASE_INTEGRITY_FAILED",
       "errors.databaseIntegrityFailed", false, nullptr},
      {AppError::integrity_failed("page 3"), "database integrity check failed: page 3", "DATABASE_INTEGRITY_FAILED",
       "errors.databaseIntegrityFailed", false, nullptr},
      {AppError::from_filesystem(std::make_error_code(std::errc::permission_denied), "write"),
       "filesystem operation failed", "FILESYSTEM_ERROR", "errors.filesystem", true, nullptr},
      {AppError::transport_unavailable("META_SERVICE_WINDOW_CLOSED"),
       "messaging transport is unavailable: META_SERVICE_WINDOW_CLOSED", "TRANSPORT_UNAVAILABLE",
       "errors.transportUnavailable", true, "META_SERVICE_WINDOW_CLOSED"},
      {AppError::authentication_required("app is locked"),
       "messaging authentication state requires attention: app is locked", "AUTHENTICATION_REQUIRED",
       "errors.authenticationRequired", true, "app is locked"},
      {AppError::network("n"), "network operation failed: n", "NETWORK_ERROR", "errors.network", true, "n"},
      {AppError::rate_limited("r"), "transport rate limit reached: r", "RATE_LIMITED", "errors.rateLimited", true,
       "r"},
      {AppError::migration("m"), "migration failed: m", "MIGRATION_FAILED", "errors.migrationFailed", false, "m"},
      {AppError::queue("q"), "queue operation failed: q", "QUEUE_ERROR", "errors.queue", true, "q"},
      {AppError::import_error("i"), "import operation failed: i", "IMPORT_ERROR", "errors.import", false, "i"},
      {AppError::backup("b"), "backup or restore operation failed: b", "BACKUP_ERROR", "errors.backup", false, "b"},
      {AppError::internal("x"), "internal state is unavailable: x", "INTERNAL_ERROR", "errors.internal", false, "x"},
  };
}

TEST(AppError, EveryKindHasItsTextCodeKeyRetryAndDetailRule) {
  const auto cases = kind_cases();
  // ASSERT rather than EXPECT, so a mismatched table stops the test before the per-index kind
  // checks run off its end.
  ASSERT_EQ(cases.size(), static_cast<std::size_t>(kErrorKindCount));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.code);
    EXPECT_EQ(static_cast<std::size_t>(c.error.kind()), i) << "kinds are in declared order";
    EXPECT_EQ(format_app_error(c.error), c.text);
    const CommandError e = command_error_from_app_error(c.error);
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message_key, c.message_key);
    EXPECT_EQ(e.retryable, c.retryable);
    // For every kind that withholds detail, the optional must be empty rather than holding an
    // empty string.
    if (c.detail_safe == nullptr) {
      EXPECT_FALSE(e.detail_safe.has_value());
    } else {
      EXPECT_EQ(e.detail_safe, std::optional<std::string>(c.detail_safe));
    }
  }
}

// Members come out as code, messageKey, retryable, detailSafe. A withheld detail is written as
// JSON null, and quotes and newlines in a detail are escaped.
TEST(AppError, CommandErrorJsonHasFourMembersInOrder) {
  EXPECT_EQ(command_error_json(command_error_from_app_error(AppError::validation("unsupported theme"))),
            R"({"code":"VALIDATION_ERROR","messageKey":"errors.validation","retryable":false,"detailSafe":"unsupported theme"})");
  EXPECT_EQ(command_error_json(command_error_from_app_error(AppError::integrity_failed("detail"))),
            R"({"code":"DATABASE_INTEGRITY_FAILED","messageKey":"errors.databaseIntegrityFailed","retryable":false,"detailSafe":null})");
  EXPECT_EQ(command_error_json(command_error_from_app_error(AppError::conflict("a \"q\"\n"))),
            R"({"code":"CONFLICT","messageKey":"errors.conflict","retryable":false,"detailSafe":"a \"q\"\n"})");
}

// Only the low byte of a result code decides the kind. For example, 5 | (2 << 8) = 517 reduces to
// 5 and counts as busy. Codes with no special case, and a missing code, fall back to the generic
// database kind.
TEST(AppError, SqliteFailuresAreClassifiedByPrimaryResultCode) {
  struct Case {
    std::optional<int> code;
    ErrorKind kind;
  };
  const Case cases[] = {
      {5, ErrorKind::kDatabaseBusy},          // SQLITE_BUSY
      {6, ErrorKind::kDatabaseBusy},          // SQLITE_LOCKED
      {5 | (2 << 8), ErrorKind::kDatabaseBusy},  // SQLITE_BUSY_SNAPSHOT: extended codes reduce to primary
      {6 | (1 << 8), ErrorKind::kDatabaseBusy},  // SQLITE_LOCKED_SHAREDCACHE
      {13, ErrorKind::kDatabaseFull},         // SQLITE_FULL
      {11, ErrorKind::kDatabaseCorrupt},      // SQLITE_CORRUPT
      {11 | (1 << 8), ErrorKind::kDatabaseCorrupt},
      {26, ErrorKind::kDatabaseCorrupt},      // SQLITE_NOTADB
      {19, ErrorKind::kDatabase},             // SQLITE_CONSTRAINT
      {1, ErrorKind::kDatabase},              // SQLITE_ERROR
      {std::nullopt, ErrorKind::kDatabase},   // no row where one was required
  };
  for (const auto& c : cases) {
    // value_or(-1) only labels the failure message for the no-code case.
    EXPECT_EQ(AppError::from_database(DatabaseError{c.code, "x"}).kind(), c.kind) << c.code.value_or(-1);
  }
}

}  // namespace
}  // namespace lumapost
