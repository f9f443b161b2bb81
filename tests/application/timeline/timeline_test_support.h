// A fixture over the migrated database for notes and the timeline: contacts seeded by SQL, one
// row of every timeline source for a contact, and readers of the audit trail.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/migrated_db_test.h"
#include "support/seed_rows.h"

namespace lumapost::testing {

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

class TimelineDbTest : public MigratedDbTest {
 protected:
  void SetUp() override { exec(seed_account_sql()); }

  void seed_every_source(const std::string& contact, const std::string& tag, const std::string& destination) {
    exec(every_source_sql(contact, tag, destination));
  }
};

}  // namespace lumapost::testing
