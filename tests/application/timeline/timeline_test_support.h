// A fixture over the migrated database for notes and the timeline: contacts seeded by SQL, one
// row of every timeline source for a contact, and readers of the audit trail.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "support/migrated_connection.h"
#include "support/seed_rows.h"

namespace lumapost::testing {

struct NoteAuditRow {
  std::string event_type;
  std::string entity_type;
  std::string entity_id;
  std::int64_t occurred_at = 0;
  std::string summary;

  bool operator==(const NoteAuditRow&) const = default;
};

// One row of each of the seven sources for `contact` (already seeded, as is account-1), the ids
// ending in `tag`, at the times 1000 (tag) to 7000 (note) in source order. `destination` keeps the
// recipients of one campaign apart.
inline std::string every_source_sql(const std::string& contact, const std::string& tag,
                                    const std::string& destination) {
  const std::string c = "'" + contact + "'";
  return "INSERT INTO tags (id, workspace_id, name, created_at) VALUES ('tag-" + tag + "', 'local', 'Tag " + tag +
         "', 1);"
         "INSERT INTO contact_tags (contact_id, tag_id, created_at) VALUES (" +
         c + ", 'tag-" + tag + "', 1000);" + seed_campaign_sql("campaign-" + tag, "completed") +
         seed_recipient_sql("recipient-" + tag, "campaign-" + tag, "sent", contact, "2000", destination) +
         seed_deal_sql("deal-" + tag, contact) +
         "INSERT INTO deal_stage_history (id, deal_id, to_stage_id, changed_at) VALUES ('history-" + tag + "', 'deal-" +
         tag +
         "', 'default-pipeline-default-stage-won', 3000);"
         "INSERT INTO tasks (id, workspace_id, title, contact_id, due_at, due_timezone, status, created_at, "
         "updated_at) VALUES ('task-" +
         tag + "', 'local', 'Call back " + tag + "', " + c +
         ", 1, 'UTC', 'open', 1, "
         "4000);"
         "INSERT INTO consent_records (id, contact_id, account_id, normalized_destination, state, source, "
         "recorded_at) VALUES ('consent-" +
         tag + "', " + c + ", 'account-1', '" + destination + "', 'opted_in', 'manual " + tag +
         "', 5000);"
         "INSERT INTO audit_events (id, workspace_id, event_type, entity_type, entity_id, actor_type, occurred_at) "
         "VALUES ('audit-" +
         tag + "', 'local', 'contact.updated', 'contact', " + c +
         ", 'local_user', 6000);"
         "INSERT INTO notes (id, workspace_id, entity_type, entity_id, note_type, body, is_pinned, created_at, "
         "updated_at) VALUES ('note-" +
         tag + "', 'local', 'contact', " + c + ", 'call', 'Rang back " + tag + "', 1, 6500, 7000);";
}

class TimelineDbTest : public ::testing::Test {
 protected:
  void SetUp() override { exec(seed_account_sql()); }

  void exec(const std::string& sql) {
    auto done = db_->execute_script(sql);
    ASSERT_TRUE(done.has_value()) << format_app_error(done.error());
  }

  std::int64_t count(const std::string& sql) {
    auto query = db_->prepare(sql);
    EXPECT_TRUE(query.has_value());
    if (!query || !query->step_row()) return -1;
    return query->column_int64(0);
  }

  std::vector<NoteAuditRow> audit_rows() {
    std::vector<NoteAuditRow> rows;
    auto query = db_->prepare(
        "SELECT event_type, entity_type, entity_id, occurred_at, summary_json_redacted FROM audit_events ORDER BY "
        "rowid");
    EXPECT_TRUE(query.has_value());
    if (!query) return rows;
    for (;;) {
      auto row = query->step();
      EXPECT_TRUE(row.has_value());
      if (!row || !*row) return rows;
      rows.push_back({query->column_text(0), query->column_text(1), query->column_text(2), query->column_int64(3),
                      query->column_text(4)});
    }
  }

  void seed_every_source(const std::string& contact, const std::string& tag, const std::string& destination) {
    exec(every_source_sql(contact, tag, destination));
  }

  FakeClock clock_;
  MigratedConnection db_{clock_};
};

}  // namespace lumapost::testing
