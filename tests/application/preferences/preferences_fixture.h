// An AppState over a private in-memory database holding only the tables the preferences touch,
// with the columns of the real schema, seeded as a fresh database is. Replace with the migrated
// database once the migrations exist.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "fakes/fake_clock.h"
#include "fakes/recording_desktop.h"
#include "support/expected_matchers.h"

namespace lumapost::testing {

inline constexpr const char* kPreferencesTablesSql = R"sql(
CREATE TABLE workspaces (
  id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
CREATE TABLE app_settings (
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  key TEXT NOT NULL,
  value_json TEXT NOT NULL CHECK (json_valid(value_json)),
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, key));
CREATE TABLE consent_settings (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  unknown_consent_policy TEXT NOT NULL DEFAULT 'exclude' CHECK (unknown_consent_policy IN ('exclude','warn','block')),
  opt_out_keywords_json TEXT NOT NULL DEFAULT '["stop","unsubscribe","berhenti","henti","停止","退订"]'
    CHECK (json_valid(opt_out_keywords_json) AND json_type(opt_out_keywords_json) = 'array'),
  updated_at INTEGER NOT NULL);
INSERT INTO workspaces VALUES ('local', 'My workspace', 1, 1);
INSERT INTO app_settings VALUES ('local', 'preferences',
  '{"locale":"en","theme":"system","currency":"MYR","notifications":false,"unknownConsentPolicy":"exclude","dateFormat":"system","attachmentDownloadPolicy":"manual","launchAtStartup":false,"closeBehavior":"tray"}',
  1);
INSERT INTO consent_settings VALUES ('local', 'exclude', '[]', 1);
)sql";

class PreferencesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto connection = db::Connection::open(":memory:");
    ASSERT_THAT(connection, IsOk());
    ASSERT_THAT((*connection)->execute_script(kPreferencesTablesSql), IsOk());
    state_.db = std::make_unique<Database>(std::move(*connection));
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
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();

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
