#include "infrastructure/database/sqlite.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include "infrastructure/database/phone_digit_bits.h"
#include "infrastructure/text/unicode_text.h"

namespace lumapost::db {
namespace {

AppError layer_error(std::string context) { return AppError::from_database(DatabaseError{std::nullopt, std::move(context)}); }

// The operating system's error of the last failed file operation. SQLite's own record of it
// (sqlite3_system_errno) is often lost to the rollback that follows a failed write, so the
// database file and the journal or write-ahead log are asked for theirs first.
int last_os_error(sqlite3* db) {
  int error = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && error != 0) return error;
  sqlite3_file* journal = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK && journal != nullptr &&
      journal->pMethods != nullptr &&
      journal->pMethods->xFileControl(journal, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && error != 0) {
    return error;
  }
  return sqlite3_system_errno(db);
}

// The failed call's code, as the caller should read it: a write refused by the file system for
// want of room (no space, file-size or quota limit) is SQLite's "full", whatever the I/O code.
int effective_code(sqlite3* db, int code) {
  if ((code & 0xFF) == SQLITE_IOERR) {
    const int os_error = last_os_error(db);
    if (os_error == ENOSPC || os_error == EFBIG || os_error == EDQUOT) return SQLITE_FULL;
  }
  return code;
}

// The step that failed with SQLite's words and, when there is one, the operating system's cause:
//   "PRAGMA journal_mode = WAL: attempt to write a readonly database (Operation not permitted)"
std::string with_cause(sqlite3* db, std::string_view context) {
  std::string text(context);
  text.append(": ").append(sqlite3_errmsg(db));
  const int primary = sqlite3_extended_errcode(db) & 0xFF;
  const bool io_failure = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN;
  if (const int os_error = io_failure ? last_os_error(db) : sqlite3_system_errno(db); os_error != 0) {
    text.append(" (").append(std::strerror(os_error)).append(")");
  }
  return text;
}

AppError failure_of(sqlite3* db, std::string_view context) {
  return AppError::from_database(
      DatabaseError{effective_code(db, sqlite3_extended_errcode(db)), with_cause(db, context)});
}

}  // namespace

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), sql_(std::move(other.sql_)), bind_error_(other.bind_error_) {
  other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = other.stmt_;
    sql_ = std::move(other.sql_);
    bind_error_ = other.bind_error_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::note_bind(int rc) {
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
}

Statement& Statement::bind(int index, std::int64_t value) {
  note_bind(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}
Statement& Statement::bind(int index, double value) {
  note_bind(sqlite3_bind_double(stmt_, index, value));
  return *this;
}
Statement& Statement::bind(int index, std::string_view text) {
  note_bind(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}
Statement& Statement::bind_blob(int index, std::string_view bytes) {
  note_bind(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
  return *this;
}
Statement& Statement::bind_null(int index) {
  note_bind(sqlite3_bind_null(stmt_, index));
  return *this;
}

Result<bool> Statement::step() {
  if (bind_error_ != 0) {
    // A bad parameter index or count is a fault of our layer, reported as a database error.
    return fail(layer_error("bind failed: " + sql_));
  }
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(failure_of(db_, sql_));
}

Status Statement::run() {
  for (;;) {
    LP_TRY(const bool row, step());
    if (!row) return {};
  }
}

Status Statement::step_row() {
  LP_TRY(const bool row, step());
  if (!row) return fail(layer_error("query returned no rows: " + sql_));
  return {};
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  bind_error_ = 0;
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
std::int64_t Statement::column_int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::column_double(int column) const { return sqlite3_column_double(stmt_, column); }
std::string Statement::column_text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}
std::optional<std::string> Statement::column_optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return column_text(column);
}
std::optional<std::int64_t> Statement::column_optional_int64(int column) const {
  if (is_null(column)) return std::nullopt;
  return column_int64(column);
}
int Statement::column_count() const { return sqlite3_column_count(stmt_); }
std::string Statement::column_name(int column) const { return sqlite3_column_name(stmt_, column); }
int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "integer";
    case SQLITE_FLOAT: return "real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "blob";
    default: return "null";
  }
}

// A wrong type names the column and both types, never the value (it may be personal data).
Status expect_type(sqlite3_stmt* stmt, int column, int wanted, const std::string& sql) {
  const int type = sqlite3_column_type(stmt, column);
  if (type == wanted) return {};
  return fail(layer_error(std::string("column ") + sqlite3_column_name(stmt, column) + " holds " + type_name(type) +
                          ", expected " + type_name(wanted) + ": " + sql));
}

}  // namespace

Result<std::string> Statement::strict_text(int column) const {
  LP_TRY_STATUS(expect_type(stmt_, column, SQLITE_TEXT, sql_));
  std::string text = column_text(column);
  if (!is_well_formed_utf8(text)) return fail(layer_error("column " + column_name(column) + " is not UTF-8: " + sql_));
  return text;
}

Result<std::optional<std::string>> Statement::strict_optional_text(int column) const {
  if (is_null(column)) return std::optional<std::string>();
  LP_TRY(std::string text, strict_text(column));
  return std::optional<std::string>(std::move(text));
}

Result<std::int64_t> Statement::strict_int64(int column) const {
  LP_TRY_STATUS(expect_type(stmt_, column, SQLITE_INTEGER, sql_));
  return column_int64(column);
}

Result<std::optional<std::int64_t>> Statement::strict_optional_int64(int column) const {
  if (is_null(column)) return std::optional<std::int64_t>();
  LP_TRY(std::int64_t number, strict_int64(column));
  return std::optional<std::int64_t>(number);
}


Result<std::unique_ptr<Connection>> Connection::open(const std::string& path) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    AppError error = db != nullptr ? failure_of(db, "open database " + path)
                                   : AppError::from_database(DatabaseError{rc, "open database " + path});
    sqlite3_close(db);
    return fail(std::move(error));
  }
  sqlite3_extended_result_codes(db, 1);
  if (register_phone_digit_bits(db) != SQLITE_OK) {
    AppError error = failure_of(db, "register phone_digit_bits");
    sqlite3_close(db);
    return fail(std::move(error));
  }
  return std::unique_ptr<Connection>(new Connection(db));
}

Connection::~Connection() {
  cache_.clear();  // finalise the cached statements before the connection goes
  sqlite3_close_v2(db_);
}

std::string Connection::file_name() const {
  const char* name = sqlite3_db_filename(db_, "main");
  return name != nullptr ? std::string(name) : std::string();
}

Result<CachedStatement> Connection::prepare_cached(std::string_view sql) {
  if (auto found = cache_.find(sql); found != cache_.end()) return CachedStatement(*found->second);
  LP_TRY(Statement statement, prepare(sql));
  auto entry = cache_.emplace(std::string(sql), std::make_unique<Statement>(std::move(statement))).first;
  return CachedStatement(*entry->second);
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return fail(last_error(sql));
  if (stmt == nullptr) return fail(layer_error("empty statement"));
  return Statement(db_, stmt, std::string(sql));
}

Status Connection::execute_script(std::string_view sql) {
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(last_error("script"));
  return {};
}

Status Connection::execute(std::string_view sql) {
  LP_TRY(Statement stmt, prepare(sql));
  return stmt.run();
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
int Connection::changes() const { return sqlite3_changes(db_); }
bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

AppError Connection::last_error(std::string_view context) const { return failure_of(db_, context); }

std::string Connection::last_error_message() const { return sqlite3_errmsg(db_); }

namespace {

// BEGIN, COMMIT and ROLLBACK run on every transaction of the app: kept prepared on the connection
// instead of parsed anew each time. (The synchronous PRAGMA cannot be: it takes effect when
// prepared, not when run.)
Status run_cached(Connection& connection, std::string_view sql) {
  LP_TRY(CachedStatement statement, connection.prepare_cached(sql));
  return statement->run();
}

}  // namespace

Result<Transaction> Transaction::begin(Connection& connection, TransactionMode mode) {
  LP_TRY_STATUS(run_cached(connection, mode == TransactionMode::kImmediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED"));
  return Transaction(connection);
}

Transaction::~Transaction() {
  if (connection_ != nullptr && connection_->in_transaction()) {
    ignore_error(run_cached(*connection_, "ROLLBACK"), "rollback of an abandoned transaction has no caller to tell");
  }
}

Status Transaction::commit() {
  auto committed = run_cached(*connection_, "COMMIT");
  // On failure the destructor still rolls back whatever the failed COMMIT left open.
  if (committed) connection_ = nullptr;
  return committed;
}

}  // namespace lumapost::db
