/*
 * Checks that audit writes land in audit_events as expected: one row per event with a fresh
 * time-ordered id, the fixed local workspace, the given fields and a category derived from the
 * entity type. Single writes, collection writes and batches all go through a migrated connection
 * driven by a fake clock, and each test reads the rows back with plain SQL. The last test shows
 * that a batch is all or nothing: one bad summary rolls back its valid siblings and leaves the
 * connection fit for the next write.
 */
#include "application/audit/audit_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "domain/ids.h"
#include "fakes/fake_clock.h"
#include "support/expected_matchers.h"
#include "support/migrated_connection.h"

namespace lumapost {
namespace {

using testing::FakeClock;
using testing::IsOk;
using testing::MigratedConnection;

TEST(AuditLog, WritesOneRowWithAUuidAndTheDerivedCategory) {
  FakeClock clock;
  MigratedConnection db(clock);
  // record_collection_audit takes no actor, so the row must fall back to actor type local_user
  // with a null actor id; the trailing 1234 is stored as occurred_at.
  ASSERT_THAT(record_collection_audit(*db, clock, "lead_source.saved", "lead_source", "source-x", 1234,
                                      R"({"name":"x"})"),
              IsOk());
  auto row = db->prepare(
      "SELECT id, workspace_id, event_type, entity_type, entity_id, actor_type, actor_id, occurred_at, "
      "summary_json_redacted, event_category FROM audit_events WHERE entity_id = 'source-x'");
  ASSERT_TRUE(row.has_value());
  ASSERT_THAT(row->step_row(), IsOk());
  // The generator never goes back in time, so the id's time is at least the clock's.
  EXPECT_GE(uuid_v7_timestamp_ms(row->column_text(0)), clock.now_ms());
  EXPECT_EQ(row->column_text(1), "local");
  EXPECT_EQ(row->column_text(2), "lead_source.saved");
  EXPECT_EQ(row->column_text(3), "lead_source");
  EXPECT_EQ(row->column_text(5), "local_user");
  EXPECT_TRUE(row->is_null(6));
  EXPECT_EQ(row->column_int64(7), 1234);
  EXPECT_EQ(row->column_text(8), R"({"name":"x"})");
  // The category is not passed in: lead_source maps to contact here, while job maps to business in
  // the batch test below.
  EXPECT_EQ(row->column_text(9), "contact");
}

TEST(AuditLog, KeepsAnActorIdWhenGiven) {
  FakeClock clock;
  MigratedConnection db(clock);
  // Unlike the collection helper, a full AuditEvent carries its own actor, and both actor fields
  // must be stored unchanged.
  ASSERT_THAT(record_audit_event(*db, clock,
                                 AuditEvent{.event_type = "job.paused",
                                            .entity_type = "job",
                                            .entity_id = "j1",
                                            .occurred_at = 5,
                                            .actor_type = "system",
                                            .actor_id = "worker-1",
                                            .summary_json = "{}"}),
              IsOk());
  auto row = db->prepare("SELECT actor_type, actor_id, summary_json_redacted FROM audit_events WHERE entity_id = 'j1'");
  ASSERT_TRUE(row.has_value());
  ASSERT_THAT(row->step_row(), IsOk());
  EXPECT_EQ(row->column_text(0), "system");
  EXPECT_EQ(row->column_text(1), "worker-1");
  EXPECT_EQ(row->column_text(2), "{}");
}

TEST(AuditLog, ManyEventsAtOnceAreTheRowsOfOneEachInOrder) {
  FakeClock clock;
  MigratedConnection db(clock);
  const AuditEvent events[] = {
      {.event_type = "contact_import.created", .entity_type = "contact", .entity_id = "c2", .occurred_at = 7,
       .summary_json = R"({"importSessionId":"s \"1\""})"},
      {.event_type = "job.paused", .entity_type = "job", .entity_id = "c1", .occurred_at = 8,
       .actor_type = "system", .actor_id = "worker-1"},
  };
  // An empty batch succeeds and writes nothing, which the three-row result below also confirms.
  ASSERT_THAT(record_audit_events(*db, clock, {}), IsOk());
  ASSERT_THAT(record_audit_events(*db, clock, events), IsOk());
  ASSERT_THAT(record_audit_event(*db, clock, events[1]), IsOk());
  // One string of all rows in rowid order checks insertion order, the defaults for a missing actor
  // and summary, that occurred_at is stored as an integer, and that the escaped quotes in the
  // summary survive unchanged.
  auto rows = db->prepare(
      "SELECT group_concat(workspace_id||'|'||event_type||'|'||entity_type||'|'||entity_id||'|'||actor_type||'|'||"
      "coalesce(actor_id,'-')||'|'||typeof(occurred_at)||occurred_at||'|'||summary_json_redacted||'|'||"
      "event_category,' ; ') FROM (SELECT * FROM audit_events ORDER BY rowid)");
  ASSERT_TRUE(rows.has_value());
  ASSERT_THAT(rows->step_row(), IsOk());
  EXPECT_EQ(rows->column_text(0),
            R"(local|contact_import.created|contact|c2|local_user|-|integer7|{"importSessionId":"s \"1\""}|contact ; )"
            R"(local|job.paused|job|c1|system|worker-1|integer8|{}|business ; )"
            R"(local|job.paused|job|c1|system|worker-1|integer8|{}|business)");
  // Each row its own new id.
  auto ids = db->prepare("SELECT count(DISTINCT id) FROM audit_events");
  ASSERT_TRUE(ids.has_value());
  ASSERT_THAT(ids->step_row(), IsOk());
  // Writing events[1] a second time gives a third row rather than a rejected duplicate, since each
  // write draws a new id.
  EXPECT_EQ(ids->column_int64(0), 3);
}

// A failed write leaves no row, neither now nor in the next write.
TEST(AuditLog, AFailedWriteOfManyLeavesNoRowForTheNext) {
  FakeClock clock;
  MigratedConnection db(clock);
  const AuditEvent failing[] = {
      {.event_type = "tag.saved", .entity_type = "tag", .entity_id = "t1", .occurred_at = 1},
      {.event_type = "tag.saved", .entity_type = "tag", .entity_id = "t2", .occurred_at = 1,
       .summary_json = "not json"},
  };
  // The second event's summary is not JSON, so the whole batch fails, valid first event included.
  EXPECT_FALSE(record_audit_events(*db, clock, failing).has_value());
  const AuditEvent next[] = {{.event_type = "tag.saved", .entity_type = "tag", .entity_id = "t3", .occurred_at = 2}};
  ASSERT_THAT(record_audit_events(*db, clock, next), IsOk());
  auto rows = db->prepare("SELECT group_concat(entity_id, ',') FROM audit_events");
  ASSERT_TRUE(rows.has_value());
  ASSERT_THAT(rows->step_row(), IsOk());
  // Only t3 remains: t1 from the failed batch was rolled back, not left pending for the next batch
  // to commit.
  EXPECT_EQ(rows->column_text(0), "t3");
}

}  // namespace
}  // namespace lumapost
