// Durable commits on a connection that otherwise runs WAL at `synchronous = NORMAL`: while a
// DurableSync is alive the connection runs at `synchronous = FULL`, so a commit made then (and
// every earlier one still only in the WAL) survives a power loss. For the few commits that must
// never be lost, such as a send attempt recorded before the message leaves.
//
// SQLite refuses the setting inside a transaction, so raise it before the transaction begins and
// declare it first, so that it outlives the transaction:
//
//   LP_TRY(auto durable, db::DurableSync::raise(db));
//   LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
//
// Thread-safety: as the connection; REQUIRES the database lock held for its whole life.
#pragma once

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::db {

class [[nodiscard]] DurableSync {
 public:
  [[nodiscard]] static Result<DurableSync> raise(Connection& connection);
  DurableSync(DurableSync&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
  DurableSync& operator=(DurableSync&&) = delete;
  DurableSync(const DurableSync&) = delete;
  DurableSync& operator=(const DurableSync&) = delete;
  // Back to `synchronous = NORMAL`; a failure leaves the connection slower, never less safe.
  ~DurableSync();

 private:
  explicit DurableSync(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

}  // namespace lumapost::db
