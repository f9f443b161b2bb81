/*
 * Checks that audit_event_category in C++ gives the same category as the database trigger on
 * audit_events. The pairs cover the types the app writes and near-miss types. For each pair the
 * test inserts a row without a category to read the trigger's answer, and writes through
 * record_audit_event and record_audit_events, expecting that answer twice. It also inserts a row
 * with a deliberately different category and expects the trigger to replace it.
 */
#include "application/audit/audit_category.h"

#include <gtest/gtest.h>

#include <string>

#include "application/audit/audit_log.h"
#include "fakes/fake_clock.h"
#include "infrastructure/database/db_test_support.h"
#include "support/expected_matchers.h"
#include "support/migrated_connection.h"

namespace lumapost {
namespace {

using testing::FakeClock;
using testing::IsOk;
using testing::MigratedConnection;

// One entity type with one event type, both passed unchanged to the function and the trigger.
struct TypePair {
  const char* entity_type;
  const char* event_type;
};

// The types the app writes, then ones it does not: other letter case, "_" standing for another
// character, a prefix without its dot, a two-byte character, empty types.
constexpr TypePair kPairs[] = {
    {"campaign", "campaign.draft_saved"}, {"campaign_recipient", "campaign.recipient_removed"},
    {"campaign_variant", "variant.saved"}, {"job", "campaign.audience_refreshed"},
    {"contact", "contact.created"}, {"contact", "contact.bulk_archived"}, {"contact", "contact_import.created"},
    {"contact_custom_field", "contact_custom_field.saved"}, {"import_session", "contact_import.completed"},
    {"lead_source", "lead_source.saved"}, {"lead_source", "lead_capture.received"},
    {"consent", "consent.recorded"}, {"suppression", "suppression.created"}, {"contact", "suppression.reversed"},
    {"workspace", "consent.settings_updated"}, {"destination", "opt_out.received"},
    {"autoreply_rule", "autoreply.saved"}, {"automation_workflow", "workflow.saved"},
    {"workflow_execution", "workflow.failed"}, {"restore_record", "restore.completed"},
    {"backup_record", "backup.created"}, {"workspace", "sending_health.campaigns_paused"},
    {"workspace", "sending_setting.saved"}, {"messaging_account", "messaging_account.created"},
    {"workspace", "transport.changed"}, {"workspace", "account.connected"}, {"workspace", "audit.exported"},
    {"desktop_session", "security.locked"}, {"workspace", "export.created"},
    {"workspace", "account_context.changed"}, {"desktop_session", "desktop.window_hidden"},
    {"tag", "tag.saved"}, {"note", "note.created"}, {"template", "message_template.saved"},
    {"reusable_attachment", "reusable_attachment.imported"}, {"occasion_rule", "occasion.saved"},
    {"tag", "CAMPAIGN.Saved"}, {"tag", "Contact.Updated"}, {"tag", "sendingXhealth.paused"},
    {"tag", "contact-import.queued"}, {"tag", "opt.out.x"}, {"tag", "lead\xc3\xa9" "capture.x"},
    {"tag", "sending\xc3\xa9health.x"}, {"Campaign", "tag.saved"}, {"contact ", "tag.saved"},
    {"tag", "campaign"}, {"tag", "campaigns.saved"}, {"tag", "backup."}, {"", ""}, {"backup_record", "campaign.x"},
};

TEST(AuditCategory, AgreesWithTheDatabaseTriggerForEveryType) {
  FakeClock clock;
  MigratedConnection db(clock);
  // Numbers each pair so every inserted row gets a distinct id and entity id.
  int n = 0;
  for (const TypePair& pair : kPairs) {
    SCOPED_TRACE(std::string(pair.entity_type) + " / " + pair.event_type);
    // A row inserted without a category is classified by the trigger alone.
    const std::string raw_id = "raw-" + std::to_string(++n);
    auto raw = db->prepare(
        "INSERT INTO audit_events (id, workspace_id, event_type, entity_type, entity_id, actor_type, occurred_at) "
        "VALUES (?, 'local', ?, ?, 'e', 'local_user', 1)");
    ASSERT_TRUE(raw.has_value());
    raw->bind(1, raw_id).bind(2, pair.event_type).bind(3, pair.entity_type);
    ASSERT_THAT(raw->run(), IsOk());
    // The trigger's stored category is the expected value the C++ function must match.
    const std::string expected = testing::one(*db, "SELECT event_category FROM audit_events WHERE id = '" + raw_id + "'");
    EXPECT_EQ(audit_event_category(pair.entity_type, pair.event_type), expected);

    // Both writer forms store the same category.
    const std::string one_id = "one-" + std::to_string(n);
    const std::string many_id = "many-" + std::to_string(n);
    ASSERT_THAT(record_audit_event(*db, clock,
                                   AuditEvent{.event_type = pair.event_type, .entity_type = pair.entity_type,
                                              .entity_id = one_id, .occurred_at = 1}),
                IsOk());
    const AuditEvent batch[] = {{.event_type = pair.event_type, .entity_type = pair.entity_type,
                                 .entity_id = many_id, .occurred_at = 1}};
    ASSERT_THAT(record_audit_events(*db, clock, batch), IsOk());
    // Both rows are found by their entity ids, so a "contact" pair must read "contact,contact".
    EXPECT_EQ(testing::one(*db, "SELECT group_concat(event_category) FROM audit_events WHERE entity_id IN ('" +
                                    one_id + "', '" + many_id + "')"),
              expected + "," + expected);

    // A row given another category ends with this one: the trigger's test of the given category
    // holds for every rule.
    const std::string wrong_id = "wrong-" + std::to_string(n);
    auto wrong = db->prepare(
        "INSERT INTO audit_events (id, workspace_id, event_type, entity_type, entity_id, actor_type, occurred_at, "
        "event_category) VALUES (?, 'local', ?, ?, 'e', 'local_user', 1, ?)");
    ASSERT_TRUE(wrong.has_value());
    wrong->bind(1, wrong_id).bind(2, pair.event_type).bind(3, pair.entity_type);
    // Picks a category certain to differ from the expected one: "campaign" when the expected
    // category is "business", otherwise "business".
    wrong->bind(4, expected == "business" ? "campaign" : "business");
    ASSERT_THAT(wrong->run(), IsOk());
    // The trigger overwrote the given category with its own.
    EXPECT_EQ(testing::one(*db, "SELECT event_category FROM audit_events WHERE id = '" + wrong_id + "'"), expected);
  }
}

TEST(AuditCategory, TheTriggerStillMendsARowInsertedWithAnotherCategory) {
  FakeClock clock;
  MigratedConnection db(clock);
  // Both rows are inserted in one statement, each with a category the trigger should replace.
  ASSERT_THAT(db->execute("INSERT INTO audit_events (id, workspace_id, event_type, entity_type, entity_id, actor_type, "
                          "occurred_at, event_category) VALUES ('a1', 'local', 'contact.updated', 'contact', 'c1', "
                          "'local_user', 1, 'security'), ('a2', 'local', 'tag.saved', 'tag', 't1', 'local_user', 1, "
                          "'campaign')"),
              IsOk());
  // Ordering by id fixes the order, so a1's "security" must become "contact" and a2's "campaign"
  // must become "business".
  EXPECT_EQ(testing::one(*db, "SELECT group_concat(event_category) FROM (SELECT event_category FROM audit_events "
                              "WHERE id IN ('a1', 'a2') ORDER BY id)"),
            "contact,business");
}

}  // namespace
}  // namespace lumapost
