// Test helpers that run set-up SQL on an AppState's database and read one value back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "application/app_state.h"

namespace lumapost::testing {

inline void exec_sql(AppState& state, const std::string& sql) {
  auto db = state.db->lock();
  auto r = db->execute_script(sql);
  ASSERT_TRUE(r.has_value()) << db->last_error_message() << "\n" << sql;
}

inline std::int64_t count_sql(AppState& state, const std::string& sql) {
  auto db = state.db->lock();
  auto s = db->prepare(sql);
  EXPECT_TRUE(s.has_value());
  EXPECT_TRUE(s->step_row().has_value());
  return s->column_int64(0);
}

// The first column of the one row; "<null>" for NULL.
inline std::string text_sql(AppState& state, const std::string& sql) {
  auto db = state.db->lock();
  auto s = db->prepare(sql);
  EXPECT_TRUE(s.has_value());
  EXPECT_TRUE(s->step_row().has_value());
  return s->is_null(0) ? "<null>" : s->column_text(0);
}

}  // namespace lumapost::testing
