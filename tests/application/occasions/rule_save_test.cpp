// Saving occasion rules: the stored forms, the next send instant, the audit row, and the saves
// that write nothing.
#include "application/occasions/rule_save.h"

#include <string>

#include <gtest/gtest.h>

#include "application/occasions/occasion_fixture.h"
#include "application/occasions/schedule.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;
using testing::valid_draft;

// Tests for upsert_occasion_rule against the fixture database, covering both new rules and saves
// onto an existing id. They check that text is stored trimmed, that the JSON list columns keep the
// given order, and that record defaults are written. The next send instant is set only for the
// active status and is cleared for the others. Each successful save adds one 'occasion.saved'
// audit row, and a refused save leaves the rules and audit tables unchanged. The helpers read the
// stored row back through SQL, so the tests check what was written as well as what was returned.
class UpsertOccasionRule : public testing::OccasionDatabase {
 protected:
  // Wraps the expression in coalesce(..., 'NULL') so a SQL NULL reads as the text "NULL" and
  // differs from an empty string. A missing row reads as "<no row>". The expression is pasted into
  // the SQL, so callers can pass a concatenation such as a || b.
  std::string column(const std::string& id, const std::string& expression) {
    auto statement = db_->prepare("SELECT coalesce(" + expression + ", 'NULL') FROM occasion_rules WHERE id = ?1");
    EXPECT_TRUE(statement.has_value());
    statement->bind(1, id);
    if (!statement->step().value_or(false)) return "<no row>";
    return statement->column_text(0);
  }
  // Counts only rows that match every expected audit field: event type, entity, local_user actor,
  // a '{}' redacted summary and a positive occurred_at. An audit row of any other shape is not
  // counted.
  std::int64_t saved_audits(const std::string& id) {
    return count("SELECT count(*) FROM audit_events WHERE event_type = 'occasion.saved' AND entity_type = "
                 "'occasion_rule' AND entity_id = '" + id + "' AND actor_type = 'local_user' AND summary_json_redacted = '{}' AND occurred_at > 0");
  }
  std::int64_t rule_count() { return count("SELECT count(*) FROM occasion_rules"); }
};

TEST_F(UpsertOccasionRule, NewRuleStoresEmptyListsTheRecordDefaultsAndTrimmedTexts) {
  SaveOccasionInput draft = valid_draft();
  // Leading spaces and a trailing no-break space (U+00A0) both have to go to give "Birthdays", so
  // trimming covers Unicode whitespace and not only ASCII.
  draft.name = "  Birthdays \u00a0";
  // A description of spaces only trims to empty. It is returned as "" but stored as NULL, as the
  // column check below shows.
  draft.description = "   ";
  auto saved = upsert_occasion_rule(*db_, clock_, draft);
  ASSERT_THAT(saved, IsOk());
  const std::string& id = saved->id;
  // Only the length of the generated id is checked, not its content.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(saved->name, "Birthdays");
  EXPECT_EQ(saved->description, "");
  EXPECT_EQ(column(id, "description"), "NULL");
  for (const char* list : {"tag_ids_json", "excluded_tag_ids_json", "contact_ids_json", "consent_states_json"}) {
    EXPECT_EQ(column(id, list), "[]") << list;
  }
  // The expected string splits as offset 0, send time 09:00, zone Asia/Kuala_Lumpur, policy
  // catch_up, 24 catch-up hours, feb_28, and '-' for each absent start and end date.
  EXPECT_EQ(column(id, "send_offset_days || send_time || time_zone || missed_run_policy || catch_up_hours || "
                       "feb29_policy || coalesce(starts_on, '-') || coalesce(ends_on, '-')"),
            "009:00Asia/Kuala_Lumpurcatch_up24feb_28--");
  // Expected "localdraft1" is workspace "local", status "draft" and the true language-matching
  // flag stored as 1.
  EXPECT_EQ(column(id, "workspace_id || status || match_preferred_language"), "localdraft1");
  EXPECT_EQ(saved->next_run_at, std::nullopt);
  EXPECT_EQ(saved->created_at, clock_.now_ms());
  EXPECT_EQ(saved->updated_at, clock_.now_ms());
  EXPECT_EQ(saved->last_run_at, std::nullopt);
  EXPECT_EQ(saved_audits(id), 1);
}

TEST_F(UpsertOccasionRule, ListsKeepTheirOrderAndDuplicates) {
  SaveOccasionInput draft = valid_draft();
  // The four lists are tags, excluded tags, contacts and consent states, as the column checks
  // below confirm for the first and last. The repeated "tag-b" tests that duplicates survive.
  draft.audience = {{"tag-b", "tag-a", "tag-b"}, {"tag-x"}, {"contact-2", "contact-1"}, {"unknown", "opted_in"}};
  draft.match_preferred_language = false;
  auto saved = upsert_occasion_rule(*db_, clock_, draft);
  ASSERT_THAT(saved, IsOk());
  EXPECT_EQ(column(saved->id, "tag_ids_json"), R"(["tag-b","tag-a","tag-b"])");
  EXPECT_EQ(column(saved->id, "consent_states_json"), R"(["unknown","opted_in"])");
  EXPECT_EQ(column(saved->id, "match_preferred_language"), "0");
  // The returned audience equals the input, so the save neither sorts nor removes duplicates on
  // the way back.
  EXPECT_EQ(saved->audience, draft.audience);
}

TEST_F(UpsertOccasionRule, ActiveSetsTheNextSendInstantAndOtherStatusesClearIt) {
  SaveOccasionInput draft = valid_draft();
  draft.status = "active";
  auto active = upsert_occasion_rule(*db_, clock_, draft);
  ASSERT_THAT(active, IsOk());
  // The expectation uses the same function at the same clock time, so the test checks that the
  // save schedules from now rather than from some fixed value.
  const auto expected = next_occasion_run_at(draft.schedule, clock_.now_ms());
  ASSERT_THAT(expected, IsOk());
  EXPECT_EQ(active->next_run_at, *expected);
  const std::int64_t created_at = active->created_at;

  // last_run_at is set behind the save's back. The later updates must keep it, showing that an
  // update leaves this column alone.
  exec("UPDATE occasion_rules SET last_run_at = 77 WHERE id = '" + active->id + "'");
  // Moving the clock makes updated_at differ from created_at, so a stale timestamp would show.
  clock_.advance(1000);
  for (const char* status : {"paused", "draft"}) {
    SCOPED_TRACE(status);
    // Reusing the id turns each later save into an update of the same row. The final rule_count of
    // 1 confirms no new row was added.
    draft.id = active->id;
    draft.status = status;
    auto saved = upsert_occasion_rule(*db_, clock_, draft);
    ASSERT_THAT(saved, IsOk());
    EXPECT_EQ(saved->status, status);
    EXPECT_EQ(saved->next_run_at, std::nullopt);
    EXPECT_EQ(saved->created_at, created_at);
    EXPECT_EQ(saved->updated_at, clock_.now_ms());
    EXPECT_EQ(saved->last_run_at, 77);
  }
  EXPECT_EQ(rule_count(), 1);
  // One audit row for the create plus one for each of the two updates.
  EXPECT_EQ(saved_audits(active->id), 3);
}

// Saving as active again in another zone computes the instant from now in that zone.
TEST_F(UpsertOccasionRule, ResavingActiveInAnotherZoneRecomputesFromNow) {
  SaveOccasionInput draft = valid_draft();
  draft.status = "active";
  auto first = upsert_occasion_rule(*db_, clock_, draft);
  ASSERT_THAT(first, IsOk());
  draft.id = first->id;
  draft.schedule.time_zone = "America/New_York";
  // An hour later, in another zone, the instant must come from the new now and the new zone.
  clock_.advance(3'600'000);
  auto second = upsert_occasion_rule(*db_, clock_, draft);
  ASSERT_THAT(second, IsOk());
  const auto expected = next_occasion_run_at(draft.schedule, clock_.now_ms());
  ASSERT_THAT(expected, IsOk());
  EXPECT_EQ(second->next_run_at, *expected);
  EXPECT_NE(second->next_run_at, first->next_run_at);
}

TEST_F(UpsertOccasionRule, FailuresWriteNothing) {
  // Seeds an archived, paused rule with no next run, used as the archived case below.
  exec(lumapost::testing::seed_occasion_rule_sql("rule-archived") +
       "UPDATE occasion_rules SET archived_at = 5, status = 'paused', next_run_at = NULL WHERE id = 'rule-archived';");
  // Snapshot taken before the failing saves, so any write to the archived rule would change it.
  const std::string before = column("rule-archived", "updated_at || name");
  SaveOccasionInput unknown_id = valid_draft();
  unknown_id.id = "rule-404";
  SaveOccasionInput archived = valid_draft();
  archived.id = "rule-archived";
  archived.name = "Renamed";
  SaveOccasionInput no_next_run = valid_draft();
  no_next_run.status = "active";
  no_next_run.schedule.ends_on = "2020-01-01";
  SaveOccasionInput no_account = valid_draft();
  no_account.account_id = "account-404";
  SaveOccasionInput bad_send_time = valid_draft();
  bad_send_time.schedule.send_time = "9:5";  // read by the clock parser, refused by the table
  // Holds references to the drafts above, which outlive this array.
  const struct {
    const char* name;
    const SaveOccasionInput& draft;
    ErrorKind kind;
  } kCases[] = {
      {"unknown id", unknown_id, ErrorKind::kNotFound},
      {"archived rule", archived, ErrorKind::kNotFound},
      {"no next run", no_next_run, ErrorKind::kValidation},
      {"unknown account on a draft", no_account, ErrorKind::kValidation},
      {"send time the table refuses", bad_send_time, ErrorKind::kDatabase},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // An archived id fails like an unknown one with kNotFound. An active rule whose end date has
    // passed has no next run, which is a validation error. The account is checked even for a
    // draft. The loose send time passes the checks in code but is refused by the table, which
    // gives a database error.
    auto saved = upsert_occasion_rule(*db_, clock_, c.draft);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind(), c.kind);
  }
  // Only the seeded rule exists, so no failing save inserted a row.
  EXPECT_EQ(rule_count(), 1);
  EXPECT_EQ(column("rule-archived", "updated_at || name"), before);
  // Counted over all entities, not per rule, so a stray audit row from any failing case would
  // show.
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'occasion.saved'"), 0);
}

}  // namespace
}  // namespace lumapost::occasions
