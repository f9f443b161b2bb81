// The plan SQLite chooses for a statement: the detail column of EXPLAIN QUERY PLAN, one line per
// step ("SEARCH c USING INDEX idx_x (a=?)"), for tests that pin a query to its indexes. The first
// `parameters` placeholders are bound to the text "x" (plans do not depend on bound values).
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <string_view>

#include "infrastructure/database/sqlite.h"
#include "support/expected_matchers.h"

namespace lumapost::testing {

inline std::string query_plan(db::Connection& db, std::string_view sql, int parameters) {
  auto stmt = db.prepare("EXPLAIN QUERY PLAN " + std::string(sql));
  EXPECT_THAT(stmt, IsOk());
  if (!stmt) return {};
  for (int i = 1; i <= parameters; ++i) stmt->bind(i, "x");
  std::string plan;
  for (;;) {
    auto row = stmt->step();
    if (!row || !*row) break;
    plan += stmt->column_text(3) + "\n";
  }
  return plan;
}

}  // namespace lumapost::testing
