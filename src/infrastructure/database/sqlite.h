// A thin wrapper over one SQLite connection: prepared statements with bound parameters, and a
// scoped transaction. This is the only header that knows SQLite; callers get AppError values.
//
// Thread-safety: a Connection is not thread-safe. The application state guards its one
// connection with a mutex (see Database in database.h); everything here assumes that lock held.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "domain/app_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lumapost::db {

class Connection;

// A prepared statement. Parameters are numbered from 1, columns from 0.
class Statement {
 public:
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind_blob(int index, std::string_view bytes);
  Statement& bind_null(int index);
  template <typename T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind_null(index);
  }

  // Advances: true when a row is available, false when done. A bind failure recorded earlier is
  // reported here.
  [[nodiscard]] Result<bool> step();
  // Runs a statement that returns no rows to completion.
  [[nodiscard]] Status run();
  // Steps once and requires a row ("no row" is a database error, not NotFound).
  [[nodiscard]] Status step_row();
  void reset();

  bool is_null(int column) const;
  std::int64_t column_int64(int column) const;
  double column_double(int column) const;
  std::string column_text(int column) const;
  std::optional<std::string> column_optional_text(int column) const;
  std::optional<std::int64_t> column_optional_int64(int column) const;
  int column_count() const;
  std::string column_name(int column) const;

  // Strict column reads: the stored value must have the named type (a text must also be valid
  // UTF-8); NULL is accepted only by the optional forms. Anything else is a database error naming
  // the column, so a row that holds a text where a count belongs fails instead of reading as 0.
  [[nodiscard]] Result<std::string> strict_text(int column) const;
  [[nodiscard]] Result<std::optional<std::string>> strict_optional_text(int column) const;
  [[nodiscard]] Result<std::int64_t> strict_int64(int column) const;
  [[nodiscard]] Result<std::optional<std::int64_t>> strict_optional_int64(int column) const;
  // The number of ? parameters the statement holds.
  int parameter_count() const;

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt, std::string sql) : db_(db), stmt_(stmt), sql_(std::move(sql)) {}
  void note_bind(int rc);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::string sql_;
  int bind_error_ = 0;
};

// A statement of the connection's cache, handed out for one use: it is reset and its bindings
// cleared when the handle goes, so the next user finds it fresh and no read stays open.
class CachedStatement {
 public:
  explicit CachedStatement(Statement& statement) : statement_(&statement) {}
  CachedStatement(CachedStatement&& other) noexcept : statement_(other.statement_) { other.statement_ = nullptr; }
  CachedStatement& operator=(CachedStatement&&) = delete;
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;
  ~CachedStatement() {
    if (statement_ != nullptr) statement_->reset();
  }

  Statement* operator->() const { return statement_; }
  Statement& operator*() const { return *statement_; }

 private:
  Statement* statement_;
};

class Connection {
 public:
  // Opens (creating when absent) the database file at `path`; ":memory:" opens a private one.
  [[nodiscard]] static Result<std::unique_ptr<Connection>> open(const std::string& path);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Prepares one statement. The SQL must be a constant of the caller, never built from input.
  [[nodiscard]] Result<Statement> prepare(std::string_view sql);
  // The statement prepared once for `sql`, keyed by its text, for statements run again and again
  // (per-row inserts, one-row reads). The SQL must be a constant of the caller. REQUIRES: the
  // same text is not in use twice at once (a handle per text at a time).
  [[nodiscard]] Result<CachedStatement> prepare_cached(std::string_view sql);
  // Runs SQL that may hold several statements and binds nothing: migrations and PRAGMAs only.
  [[nodiscard]] Status execute_script(std::string_view sql);
  // Prepares, runs to completion and discards any rows.
  [[nodiscard]] Status execute(std::string_view sql);

  std::int64_t last_insert_rowid() const;
  int changes() const;
  bool in_transaction() const;
  sqlite3* handle() const { return db_; }
  // The main database file's path; empty for a private in-memory database.
  std::string file_name() const;

  // The AppError for the connection's last failure, classified by result code.
  AppError last_error(std::string_view context) const;
  // SQLite's own text for the connection's last failure (e.g. "table x already exists").
  std::string last_error_message() const;

 private:
  explicit Connection(sqlite3* db) : db_(db) {}

  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Statement>, TextHash, std::equal_to<>> cache_;
};

enum class TransactionMode { kDeferred, kImmediate };

// A scoped transaction: Commit() is explicit; the destructor rolls back an uncommitted one.
// Nesting is not supported.
class [[nodiscard]] Transaction {
 public:
  [[nodiscard]] static Result<Transaction> begin(Connection& connection,
                                                 TransactionMode mode = TransactionMode::kDeferred);
  Transaction(Transaction&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();

  [[nodiscard]] Status commit();
  Connection& connection() { return *connection_; }

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

}  // namespace lumapost::db
