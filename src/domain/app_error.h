// AppError: the one error value every operation returns instead of throwing.
//
// A closed set of 18 kinds, each deciding its plain text (`format_app_error`) and the coded,
// translatable reply a failed command sends (`CommandError`, commands/command_error.h). Programs switch on the kind or the
// code; the text is for people and is not load bearing.
//
// Thread-safety: plain values, safe to copy and move between threads.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace lumapost {

// A failure of the database layer. `sqlite_code` holds SQLite's extended result code when SQLite
// reported the failure, and is empty for failures of our own layer (no row where one was
// required, a column of the wrong type, a bad parameter count). `context` names the statement or
// step, never bound values.
struct DatabaseError {
  std::optional<int> sqlite_code;
  std::string context;
};

// A failure of the file system: the OS error and the step that failed.
struct FilesystemError {
  std::error_code code;
  std::string context;
};

enum class ErrorKind : std::uint8_t {
  kValidation,
  kNotFound,
  kConflict,
  kDatabase,
  kDatabaseBusy,
  kDatabaseFull,
  kDatabaseCorrupt,
  kIntegrityFailed,
  kFilesystem,
  kTransportUnavailable,
  kAuthenticationRequired,
  kNetwork,
  kRateLimited,
  kMigration,
  kQueue,
  kImport,
  kBackup,
  kInternal,
};
inline constexpr int kErrorKindCount = 18;

class [[nodiscard]] AppError {
 public:
  using Payload = std::variant<std::monostate, std::string, DatabaseError, FilesystemError>;

  static AppError validation(std::string detail) { return {ErrorKind::kValidation, std::move(detail)}; }
  static AppError not_found() { return {ErrorKind::kNotFound, std::monostate{}}; }
  static AppError conflict(std::string detail) { return {ErrorKind::kConflict, std::move(detail)}; }
  static AppError integrity_failed(std::string detail) { return {ErrorKind::kIntegrityFailed, std::move(detail)}; }
  static AppError transport_unavailable(std::string detail) {
    return {ErrorKind::kTransportUnavailable, std::move(detail)};
  }
  static AppError authentication_required(std::string detail) {
    return {ErrorKind::kAuthenticationRequired, std::move(detail)};
  }
  static AppError network(std::string detail) { return {ErrorKind::kNetwork, std::move(detail)}; }
  static AppError rate_limited(std::string detail) { return {ErrorKind::kRateLimited, std::move(detail)}; }
  static AppError migration(std::string detail) { return {ErrorKind::kMigration, std::move(detail)}; }
  static AppError queue(std::string detail) { return {ErrorKind::kQueue, std::move(detail)}; }
  static AppError import_error(std::string detail) { return {ErrorKind::kImport, std::move(detail)}; }
  static AppError backup(std::string detail) { return {ErrorKind::kBackup, std::move(detail)}; }
  static AppError internal(std::string detail) { return {ErrorKind::kInternal, std::move(detail)}; }

  // Classifies a database failure by SQLite's primary result code (the low eight bits):
  // busy/locked -> DatabaseBusy, full -> DatabaseFull, corrupt/not-a-database -> DatabaseCorrupt,
  // anything else (and failures of our own layer) -> Database.
  static AppError from_database(DatabaseError error);
  static AppError from_filesystem(FilesystemError error) { return {ErrorKind::kFilesystem, std::move(error)}; }
  static AppError from_filesystem(std::error_code code, std::string context) {
    return from_filesystem(FilesystemError{code, std::move(context)});
  }

  ErrorKind kind() const { return kind_; }
  // The operation's detail text; empty for kinds that carry none.
  const std::string& detail() const;
  const Payload& payload() const { return payload_; }

  bool operator==(const AppError& other) const;

 private:
  AppError(ErrorKind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}

  ErrorKind kind_;
  Payload payload_;
};

// The shared result convention: a value or an AppError, never an "OK" error.
template <typename T>
using Result = std::expected<T, AppError>;
using Status = std::expected<void, AppError>;

inline std::unexpected<AppError> fail(AppError error) { return std::unexpected<AppError>(std::move(error)); }

// Drops an error on purpose; the reason documents why that is safe at the call site.
template <typename T>
void ignore_error(const Result<T>& /*result*/, const char* /*reason*/) {}

// The plain text of an error, e.g. "validation failed: unsupported theme".
std::string format_app_error(const AppError& error);

// Static facts of a kind.
const char* error_kind_code(ErrorKind kind);
const char* error_kind_message_key(ErrorKind kind);
bool error_kind_retryable(ErrorKind kind);
// Whether the kind's detail may be shown to the user (copied into the command channel's reply).
bool error_kind_detail_safe(ErrorKind kind);

}  // namespace lumapost

// Early return on error: `LP_TRY(auto x, expr);` or `LP_TRY_STATUS(expr);`
#define LP_CONCAT_INNER(a, b) a##b
#define LP_CONCAT(a, b) LP_CONCAT_INNER(a, b)
#define LP_TRY_STATUS(expr)                                              \
  do {                                                                   \
    auto lp_try_result_ = (expr);                                        \
    if (!lp_try_result_) return std::unexpected(std::move(lp_try_result_).error()); \
  } while (false)
#define LP_TRY_IMPL(tmp, decl, expr)                                     \
  auto tmp = (expr);                                                     \
  if (!tmp) return std::unexpected(std::move(tmp).error());              \
  decl = std::move(*tmp)
#define LP_TRY(decl, expr) LP_TRY_IMPL(LP_CONCAT(lp_try_, __LINE__), decl, expr)
