// A private in-memory database with the real migrations and default rows, used through its
// connection directly. For tests of code that takes a db::Connection&.
//
// Thread-safety: single-threaded tests only; the connection is reached without the Database lock.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "domain/clock.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::testing {

class MigratedConnection {
 public:
  explicit MigratedConnection(const Clock& clock) {
    auto opened = open_database(":memory:", clock);
    EXPECT_TRUE(opened.has_value()) << (opened ? "" : format_app_error(opened.error()));
    if (!opened) return;
    database_ = std::move(*opened);
    connection_ = &*database_->lock();
  }

  db::Connection* operator->() const { return connection_; }
  db::Connection& operator*() const { return *connection_; }
  Database& database() const { return *database_; }

 private:
  std::unique_ptr<Database> database_;
  db::Connection* connection_ = nullptr;
};

}  // namespace lumapost::testing
