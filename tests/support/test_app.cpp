/*
 * Builds the TestApp. The constructor opens an in-memory database on the fake clock, then hands
 * the clock, desktop and store to the AppState. Each helper takes the database lock for one call
 * and reports failures through GoogleTest instead of returning errors.
 */
#include "support/test_app.h"

#include "infrastructure/database/database.h"

namespace lumapost::testing {

TestApp::TestApp(std::int64_t start_ms) : clock(std::make_shared<FakeClock>(start_ms)) {
  auto database = open_database(":memory:", *clock);
  EXPECT_TRUE(database.has_value()) << (database ? "" : format_app_error(database.error()));
  // A failed open has already been recorded by the EXPECT above, so the test fails while
  // construction continues.
  if (database) state->db = std::move(*database);
  state->clock = clock;
  state->desktop = desktop;
  state->secure_store = store;
}

void TestApp::exec(std::string_view sql) {
  // The lock is held only while the script runs.
  auto result = state->db->lock()->execute_script(sql);
  ASSERT_TRUE(result.has_value()) << format_app_error(result.error()) << "\n" << sql;
}

std::int64_t TestApp::count(std::string_view sql) {
  auto db = state->db->lock();
  auto statement = db->prepare(sql);
  EXPECT_TRUE(statement.has_value()) << sql;
  // -1 is returned only when the statement does not prepare.
  if (!statement) return -1;
  EXPECT_TRUE(statement->step_row().has_value()) << sql;
  return statement->column_int64(0);
}

std::string TestApp::text(std::string_view sql) {
  auto db = state->db->lock();
  auto statement = db->prepare(sql);
  EXPECT_TRUE(statement.has_value()) << sql;
  if (!statement) return "<no statement>";
  // Distinct markers separate a statement that did not prepare, a missing row and a NULL value.
  if (!statement->step_row()) {
    ADD_FAILURE() << "no row: " << sql;
    return "<no row>";
  }
  return statement->is_null(0) ? "<null>" : statement->column_text(0);
}

void TestApp::add_jobs(const std::string& status, int n) {
  for (int i = 0; i < n; ++i) {
    // Ids are the status plus an index, so status "running" with n=2 gives "running0" and
    // "running1".
    exec("INSERT INTO jobs(id,workspace_id,job_type,status,lease_owner,lease_until,created_at,updated_at) "
         "VALUES('" + status + std::to_string(i) + "','local','backup','" + status + "','worker',9,1,1)");
  }
}

void TestApp::set_preferences(const std::string& json) {
  // json is spliced between single quotes without escaping.
  exec("UPDATE app_settings SET value_json='" + json + "' WHERE workspace_id='local' AND key='preferences'");
}

std::vector<std::string> TestApp::texts(std::string_view sql) {
  std::vector<std::string> rows;
  auto db = state->db->lock();
  auto statement = db->prepare(sql);
  EXPECT_TRUE(statement.has_value()) << sql;
  // Both a step error and the end of the rows stop the loop, and the rows read so far are
  // returned.
  while (statement) {
    auto row = statement->step();
    if (!row || !*row) break;
    rows.push_back(statement->column_text(0));
  }
  return rows;
}

std::vector<std::string> TestApp::audit_rows() {
  // Each row is joined with '|'. length(id) lets rows compare without depending on the id's value.
  return texts(
      "SELECT event_type||'|'||workspace_id||'|'||entity_type||'|'||entity_id||'|'||actor_type||'|'||"
      "occurred_at||'|'||summary_json_redacted||'|'||length(id) FROM audit_events "
      "WHERE event_type LIKE 'desktop.%' ORDER BY rowid");
}

}  // namespace lumapost::testing
