// The timeline page must reach the notes and audit rows of one contact through their timeline
// indexes; a plan that scans either table grows with the whole workspace's history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/timeline/internal/timeline_sql.h"
#include "fakes/fake_clock.h"
#include "support/migrated_connection.h"

namespace lumapost::timeline {
namespace {

// Builds the SQLite plan of the timeline page query for contact-1 with the given filter, no cursor
// and a limit of 101, and returns the detail text of each plan row in order.
std::vector<std::string> plan_of(db::Connection& db, const std::string& filter) {
  std::vector<std::string> details;
  auto explain = db.prepare(std::string("EXPLAIN QUERY PLAN ") + internal::kSelectTimelinePage);
  // A failed prepare marks the test failed and yields an empty list, so the SEARCH checks in the
  // caller fail as well instead of passing on nothing.
  EXPECT_TRUE(explain.has_value());
  if (!explain) return details;
  explain->bind(1, "contact").bind(2, "contact-1").bind(3, "contact-1").bind(4, filter).bind_null(5).bind_null(6);
  explain->bind(7, 101);
  for (;;) {
    auto row = explain->step();
    EXPECT_TRUE(row.has_value());
    // An empty optional means the step failed and false means the rows are done; both end the walk
    // with what was gathered so far.
    if (!row || !*row) return details;
    // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the human-readable detail, such as "SEARCH
    // n USING INDEX ...".
    details.push_back(explain->column_text(3));
  }
}

// Substring match, so a check passes when any plan line merely contains the text.
bool any_holds(const std::vector<std::string>& details, const std::string& text) {
  for (const auto& detail : details) {
    if (detail.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(TimelinePlan, NotesAndAuditRowsAreReadThroughTheirTimelineIndexes) {
  testing::FakeClock clock;
  testing::MigratedConnection db(clock);
  const auto details = plan_of(*db, "all");
  std::string plan;
  for (const auto& detail : details) plan += detail + "\n";
  // Prints the whole plan, one step per line, beside any failed expectation below.
  SCOPED_TRACE(plan);
  EXPECT_TRUE(any_holds(details, "SEARCH n USING INDEX idx_notes_workspace_entity_timeline"));
  EXPECT_TRUE(any_holds(details, "SEARCH a USING INDEX idx_audit_entity_timeline"));
  EXPECT_FALSE(any_holds(details, "SCAN n")) << "notes scanned";
  EXPECT_FALSE(any_holds(details, "SCAN a")) << "audit rows scanned";
}

}  // namespace
}  // namespace lumapost::timeline
