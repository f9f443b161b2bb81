// An AppState over a private in-memory database with the real migrations, a fake clock and a
// recording desktop adapter; with helpers to add jobs and to set the preferences document.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "application/app_state.h"
#include "fakes/fake_clock.h"
#include "fakes/recording_desktop.h"
#include "infrastructure/database/database.h"

namespace lumapost::testing {

struct MigratedState {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
  std::unique_ptr<AppState> state = std::make_unique<AppState>();

  MigratedState() {
    auto database = open_database(":memory:", *clock);
    EXPECT_TRUE(database.has_value());
    if (database) state->db = std::move(*database);
    state->clock = clock;
    state->desktop = desktop;
  }

  void exec(const std::string& sql) {
    auto result = state->db->lock()->execute_script(sql);
    ASSERT_TRUE(result.has_value()) << format_app_error(result.error()) << "\n" << sql;
  }
  // Adds `n` jobs of `status` to workspace 'local' (running ones under a worker's lease).
  void add_jobs(const std::string& status, int n) {
    for (int i = 0; i < n; ++i) {
      exec("INSERT INTO jobs(id,workspace_id,job_type,status,lease_owner,lease_until,created_at,updated_at) "
           "VALUES('" + status + std::to_string(i) + "','local','backup','" + status + "','worker',9,1,1)");
    }
  }
  // `json` is a constant of the test, e.g. R"({"closeBehavior":"quit"})"; missing members default.
  void set_preferences(const std::string& json) {
    exec("UPDATE app_settings SET value_json='" + json + "' WHERE workspace_id='local' AND key='preferences'");
  }
  std::vector<std::string> audit_rows() {
    std::vector<std::string> rows;
    auto db = state->db->lock();
    auto statement = db->prepare(
        "SELECT event_type||'|'||workspace_id||'|'||entity_type||'|'||entity_id||'|'||actor_type||'|'||"
        "occurred_at||'|'||summary_json_redacted||'|'||length(id) FROM audit_events "
        "WHERE event_type LIKE 'desktop.%' ORDER BY rowid");
    EXPECT_TRUE(statement.has_value());
    while (statement) {
      auto row = statement->step();
      if (!row || !*row) break;
      rows.push_back(statement->column_text(0));
    }
    return rows;
  }
};

}  // namespace lumapost::testing
