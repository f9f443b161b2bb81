// An AppState over a private in-memory migrated database with its default rows, written at time 1
// (the fake clock's start) so a test can tell an untouched row from a rewritten one.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "application/app_state.h"
#include "fakes/fake_clock.h"
#include "fakes/recording_desktop.h"
#include "infrastructure/database/database.h"
#include "support/expected_matchers.h"

namespace lumapost::testing {

class PreferencesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto database = open_database(":memory:", *clock_);
    ASSERT_THAT(database, IsOk());
    state_.db = std::move(*database);
    state_.desktop = desktop_;
    state_.clock = clock_;
  }

  // Runs set-up SQL of the test (a constant, never input).
  void Exec(const char* sql) { ASSERT_THAT(state_.db->lock()->execute_script(sql), IsOk()); }

  std::string StoredDocument() { return Text("SELECT value_json FROM app_settings WHERE key = 'preferences'"); }
  std::int64_t StoredAt() { return Int("SELECT updated_at FROM app_settings WHERE key = 'preferences'"); }
  std::string ConsentPolicy() { return Text("SELECT unknown_consent_policy FROM consent_settings"); }
  std::int64_t ConsentAt() { return Int("SELECT updated_at FROM consent_settings"); }

  AppState state_;
  std::shared_ptr<RecordingDesktop> desktop_ = std::make_shared<RecordingDesktop>();
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(1);

 private:
  std::string Text(const char* sql) {
    auto db = state_.db->lock();
    auto statement = db->prepare(sql);
    EXPECT_THAT(statement, IsOk());
    if (!statement || !statement->step_row()) return "<no row>";
    return statement->column_text(0);
  }
  std::int64_t Int(const char* sql) {
    auto db = state_.db->lock();
    auto statement = db->prepare(sql);
    EXPECT_THAT(statement, IsOk());
    if (!statement || !statement->step_row()) return -1;
    return statement->column_int64(0);
  }
};

}  // namespace lumapost::testing
