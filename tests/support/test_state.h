// An AppState over a private in-memory database with the real migrations and default rows, and a
// fake clock. For tests of start-up, recovery and the snapshot.
#pragma once

#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "application/app_state.h"
#include "fakes/fake_clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::testing {

struct TestState {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<AppState> state = std::make_unique<AppState>();

  TestState() {
    auto database = open_database(":memory:", *clock);
    EXPECT_TRUE(database.has_value()) << (database ? "" : format_app_error(database.error()));
    if (database) state->db = std::move(*database);
    state->clock = clock;
  }

  // Runs test set-up SQL (constant text of the test, several statements allowed).
  void exec(std::string_view sql) {
    auto result = state->db->lock()->execute_script(sql);
    ASSERT_TRUE(result.has_value()) << format_app_error(result.error()) << "\n" << sql;
  }
  std::int64_t count(std::string_view sql) {
    auto db = state->db->lock();
    auto statement = db->prepare(sql);
    EXPECT_TRUE(statement.has_value());
    EXPECT_TRUE(statement->step_row().has_value());
    return statement->column_int64(0);
  }
  std::string text(std::string_view sql) {
    auto db = state->db->lock();
    auto statement = db->prepare(sql);
    EXPECT_TRUE(statement.has_value());
    EXPECT_TRUE(statement->step_row().has_value());
    return statement->column_text(0);
  }
};

}  // namespace lumapost::testing
