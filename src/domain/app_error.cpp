/*
 * Keeps each ErrorKind's static facts in one table row and answers every per-kind query by
 * indexing that row; format_app_error and the error_kind_* lookups all read it. from_database is
 * the one constructor here that chooses its kind, from SQLite's primary result code.
 */
#include "domain/app_error.h"

#include <array>

namespace lumapost {
namespace {

struct KindInfo {
  const char* text;  // the plain-text prefix; kinds with a detail append it after ": "
  // When false, the detail is dropped from the plain text, so database and not-found texts never
  // carry context.
  bool has_detail_text;
  // Database-corrupt and integrity-failed share this code and message key, differing only in text
  // and in whether detail is appended.
  const char* code;
  const char* message_key;
  bool retryable;
  // False for not-found and every database and filesystem kind.
  bool detail_safe;
};

// Indexed by ErrorKind, in declared order.
constexpr std::array<KindInfo, kErrorKindCount> kKinds{{
    {"validation failed", true, "VALIDATION_ERROR", "errors.validation", false, true},
    {"record not found", false, "NOT_FOUND", "errors.notFound", false, false},
    {"operation conflicts with current state", true, "CONFLICT", "errors.conflict", false, true},
    {"database operation failed", false, "DATABASE_ERROR", "errors.database", true, false},
    {"database is busy or locked", false, "DATABASE_BUSY", "errors.databaseBusy", true, false},
    {"database storage is full", false, "DATABASE_FULL", "errors.databaseFull", false, false},
    {"database is corrupt or is not a database", false, "DATABASE_INTEGRITY_FAILED",
     "errors.databaseIntegrityFailed", false, false},
    {"database integrity check failed", true, "DATABASE_INTEGRITY_FAILED", "errors.databaseIntegrityFailed",
     false, false},
    {"filesystem operation failed", false, "FILESYSTEM_ERROR", "errors.filesystem", true, false},
    {"messaging transport is unavailable", true, "TRANSPORT_UNAVAILABLE", "errors.transportUnavailable", true,
     true},
    {"messaging authentication state requires attention", true, "AUTHENTICATION_REQUIRED",
     "errors.authenticationRequired", true, true},
    {"network operation failed", true, "NETWORK_ERROR", "errors.network", true, true},
    {"transport rate limit reached", true, "RATE_LIMITED", "errors.rateLimited", true, true},
    {"migration failed", true, "MIGRATION_FAILED", "errors.migrationFailed", false, true},
    {"queue operation failed", true, "QUEUE_ERROR", "errors.queue", true, true},
    {"import operation failed", true, "IMPORT_ERROR", "errors.import", false, true},
    {"backup or restore operation failed", true, "BACKUP_ERROR", "errors.backup", false, true},
    {"internal state is unavailable", true, "INTERNAL_ERROR", "errors.internal", false, true},
}};

// The enum's value is the row index, e.g. kDatabaseBusy (4) reads the fifth row, so rows must
// follow the enum's order.
const KindInfo& info(ErrorKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// SQLite primary result codes; kept here so the domain layer needs no sqlite3.h.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteNotADb = 26;

}  // namespace

AppError AppError::from_database(DatabaseError error) {
  ErrorKind kind = ErrorKind::kDatabase;
  if (error.sqlite_code) {
    // Masking the extended code keeps its primary code: 517 (0x205) becomes 5, busy.
    switch (*error.sqlite_code & 0xFF) {
      case kSqliteBusy:
      case kSqliteLocked: kind = ErrorKind::kDatabaseBusy; break;
      case kSqliteFull: kind = ErrorKind::kDatabaseFull; break;
      case kSqliteCorrupt:
      case kSqliteNotADb: kind = ErrorKind::kDatabaseCorrupt; break;
      default: break;
    }
  }
  // The DatabaseError stays as the payload, reachable through payload() though detail() is empty
  // for it.
  return {kind, std::move(error)};
}

const std::string& AppError::detail() const {
  static const std::string kEmpty;
  // Non-string payloads yield a static empty string, so the returned reference never dangles.
  if (const auto* text = std::get_if<std::string>(&payload_)) return *text;
  return kEmpty;
}

// Non-text payloads are not compared: database errors of one kind with different SQLite codes
// compare equal.
bool AppError::operator==(const AppError& other) const {
  return kind_ == other.kind_ && detail() == other.detail();
}

std::string format_app_error(const AppError& error) {
  const KindInfo& k = info(error.kind());
  std::string text = k.text;
  // not_found formats as just "record not found", with no colon.
  if (k.has_detail_text) {
    text += ": ";
    text += error.detail();
  }
  return text;
}

const char* error_kind_code(ErrorKind kind) { return info(kind).code; }
const char* error_kind_message_key(ErrorKind kind) { return info(kind).message_key; }
bool error_kind_retryable(ErrorKind kind) { return info(kind).retryable; }
bool error_kind_detail_safe(ErrorKind kind) { return info(kind).detail_safe; }

}  // namespace lumapost
