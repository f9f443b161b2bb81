// Draft storage over the real migrated database: insert and update, what a save writes and
// keeps, the campaigns it refuses, what rolls back, and the draft read back.
#include "application/campaigns/drafts/draft_store.h"

#include <gtest/gtest.h>

#include <string>

#include "support/campaign_drafts.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsErrorKind;
using testing::IsOk;
using testing::seed_account_sql;
using testing::seed_campaign_sql;

// The same conflict message is returned for a campaign in a non-editable status and for an id that
// is absent when creation is not requested.
constexpr const char* kNotEditable = "only a draft or scheduled campaign can be edited";

// A session-text draft from the shared test support, whose body uses one campaign variable.
CampaignDraftInput session_draft() { return testing::session_text_draft({.message_body = "Hi {{first_name}}"}); }

// A weighted draft under a fixed id. Its three variants allocate 30 + 30 + 40 = 100 and carry no
// segment.
CampaignDraftInput weighted_draft(const std::string& id) {
  CampaignDraftInput d = session_draft();
  d.id = id;
  d.variant_mode = "weighted";
  d.variants = {{"va", "A", "Body A", 30, std::nullopt},
                {"vb", "B", "Body B", 30, std::nullopt},
                {"vc", "C", "Body C", 40, std::nullopt}};
  return d;
}

// Every test starts from the migrated database plus one seeded account, "account-1". Drafts save
// under that account unless a test changes account_id.
class DraftStoreTest : public testing::TestAppFixture {
 protected:
  // The seeded account is what a fresh draft's account_id refers to. Without it, every save would
  // fail on the foreign key.
  void SetUp() override { exec(seed_account_sql("account-1")); }

  // Columns of the campaign and its rows that a failed save must leave alone.
  std::string stored_state(const std::string& id) {
    // Packs the campaign's name, status, body and updated_at, its variants in sort order, its
    // recipient source ids and its audit row count into one string. Comparing the strings from
    // before and after a refused save therefore shows any row or timestamp that changed.
    return text("SELECT name || '|' || status || '|' || message_body || '|' || updated_at FROM campaigns WHERE id = '" +
                id + "'") +
           "|" + text("SELECT group_concat(id || ':' || name || ':' || sort_order, ',') FROM (SELECT * FROM "
                      "campaign_variants WHERE campaign_id = '" + id + "' ORDER BY sort_order)") +
           "|" + text("SELECT group_concat(id, ',') FROM campaign_recipient_sources WHERE campaign_id = '" + id + "'") +
           "|" + std::to_string(count("SELECT count(*) FROM audit_events WHERE entity_id = '" + id + "'"));
  }
};

// Saving with no id and the flag false creates a draft with a generated 36-character id. Each
// resave advances the clock by 1000, so updated_at ends at created_at + 3000 while created_at
// stays put. The source row is replaced rather than added. Audit rows count 1 create + 3 resaves =
// 4, and no campaign_events are written.
TEST_F(DraftStoreTest, NewDraftThenResavesKeepOneSourceRowAndAddAnAuditRowEach) {
  const auto created = persist_campaign_draft(state_, session_draft(), false);
  ASSERT_THAT(created, IsOk());
  EXPECT_EQ(created->status, "draft");
  EXPECT_EQ(created->id.size(), 36U);
  const std::int64_t created_at = created->created_at;

  CampaignDraftInput again = session_draft();
  again.id = created->id;
  for (int i = 0; i < 3; ++i) {
    clock_->advance(1000);
    again.message_body = "Edit " + std::to_string(i);
    ASSERT_THAT(persist_campaign_draft(state_, again, false), IsOk());
  }
  const std::string where = " WHERE id = '" + created->id + "'";
  EXPECT_EQ(count("SELECT created_at FROM campaigns" + where), created_at);
  EXPECT_EQ(count("SELECT updated_at FROM campaigns" + where), created_at + 3000);
  EXPECT_EQ(text("SELECT message_body FROM campaigns" + where), "Edit 2");
  EXPECT_EQ(count("SELECT count(*) FROM campaign_recipient_sources WHERE campaign_id = '" + created->id + "'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'campaign.draft_saved' AND entity_type = "
                  "'campaign' AND event_category = 'campaign' AND entity_id = '" + created->id + "'"),
            4);
  EXPECT_EQ(count("SELECT count(*) FROM campaign_events"), 0);
}

TEST_F(DraftStoreTest, RefusesCampaignsThatAreNoLongerEditableAndChangesNothing) {
  // Each status is seeded together with a variant and a source row, so the unchanged state also
  // proves that neither child row was touched.
  for (const char* status : {"running", "paused", "completed", "failed", "cancelled"}) {
    SCOPED_TRACE(status);
    const std::string id = std::string("k-") + status;
    exec(seed_campaign_sql(id, status));
    exec("INSERT INTO campaign_variants (id, campaign_id, name, body, sort_order, created_at) VALUES ('v-" + id +
         "', '" + id + "', 'A', 'a', 0, 1);"
         "INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at) "
         "VALUES ('s-" + id + "', '" + id + "', 'pasted', '{}', 1)");
    const std::string before = stored_state(id);
    CampaignDraftInput d = session_draft();
    d.id = id;
    EXPECT_THAT(persist_campaign_draft(state_, d, false), IsError(ErrorKind::kConflict, kNotEditable));
    EXPECT_EQ(stored_state(id), before);
  }
  CampaignDraftInput unknown = session_draft();
  unknown.id = "nowhere";
  // With the create flag false, an id that matches no campaign is treated like a non-editable one
  // and inserts nothing.
  EXPECT_THAT(persist_campaign_draft(state_, unknown, false), IsError(ErrorKind::kConflict, kNotEditable));
  EXPECT_EQ(count("SELECT count(*) FROM campaigns WHERE id = 'nowhere'"), 0);
}

// Foreign keys fail inside the transaction, after the campaign row was written: all of it goes.
TEST_F(DraftStoreTest, FailureInsideTheTransactionRollsTheWholeSaveBack) {
  // Creation writes one campaign and one draft_saved audit row. That gives the counts of 1 checked
  // after the failed saves below.
  const auto created = persist_campaign_draft(state_, weighted_draft("k1"), true);
  ASSERT_THAT(created, IsOk());
  const std::string before = stored_state("k1");

  CampaignDraftInput d = weighted_draft("k1");
  d.name = "Renamed";
  d.attachment_id = "no-such-attachment";
  // The rename would have changed name and updated_at, but the unknown attachment makes the save
  // fail, and stored_state shows nothing moved.
  EXPECT_THAT(persist_campaign_draft(state_, d, false), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_EQ(stored_state("k1"), before);

  CampaignDraftInput fresh = session_draft();
  fresh.account_id = "no-such-account";
  EXPECT_THAT(persist_campaign_draft(state_, fresh, false), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_EQ(count("SELECT count(*) FROM campaigns"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'campaign.draft_saved'"), 1);
}

// Name and template fields are trimmed, including the ideographic space U+3000, while message_body
// is stored exactly as sent. A disabled recurrence keeps its interval and month day but stores a
// NULL unit. Values are not validated while the recurrence is disabled, so month day 40 reaches
// the table CHECK and fails as kDatabase.
TEST_F(DraftStoreTest, StoresTrimmedTextsAndTheDisabledRecurrenceWithoutUnit) {
  CampaignDraftInput d = session_draft();
  d.name = "  Spring sale \u3000";
  d.message_body = "  Hi  ";
  d.meta_template_name = "  spring_sale ";
  d.meta_template_language = " en_US ";
  d.recurrence = {false, 7, "month", 40};  // unchecked while disabled, but 40 breaks the column's CHECK
  EXPECT_THAT(persist_campaign_draft(state_, d, false), IsErrorKind(ErrorKind::kDatabase));
  d.recurrence.month_day = 15;
  const auto saved = persist_campaign_draft(state_, d, false);
  ASSERT_THAT(saved, IsOk());
  EXPECT_EQ(text("SELECT name || '|' || message_body || '|' || meta_template_name || '|' || meta_template_language "
                 "|| '|' || recurrence_enabled || '|' || recurrence_interval || '|' || ifnull(recurrence_unit, "
                 "'<null>') || '|' || recurrence_month_day FROM campaigns"),
            "Spring sale|  Hi  |spring_sale|en_US|0|7|<null>|15");

  d.id = saved->id;
  d.meta_template_name = "   ";
  // A whitespace-only template name trims to nothing and is stored as NULL, which the fixture's
  // text() shows as "<null>".
  ASSERT_THAT(persist_campaign_draft(state_, d, false), IsOk());
  EXPECT_EQ(text("SELECT meta_template_name FROM campaigns"), "<null>");

  // Loading turns the NULL unit of a disabled recurrence back into "day", and returns the NULL
  // template name as nullopt.
  const auto loaded = load_campaign_draft(state_, saved->id);
  ASSERT_THAT(loaded, IsOk());
  EXPECT_EQ(loaded->name, "Spring sale");
  EXPECT_EQ(loaded->meta_template_name, std::nullopt);
  EXPECT_EQ(loaded->meta_template_language, "en_US");
  EXPECT_EQ(loaded->recurrence, (CampaignRecurrenceInput{false, 7, "day", 15}));
}

// With the flag true, the id is used exactly as sent, leading space included. An existing campaign
// in another status then fails as kDatabase, unlike the kConflict returned when the flag is false.
TEST_F(DraftStoreTest, CreateIfMissingUsesTheGivenIdAndRefusesOneInAnotherStatus) {
  CampaignDraftInput d = session_draft();
  d.id = " occasion-run-7";  // used exactly as sent
  const auto created = persist_campaign_draft(state_, d, true);
  ASSERT_THAT(created, IsOk());
  EXPECT_EQ(created->id, " occasion-run-7");
  EXPECT_EQ(text("SELECT status FROM campaigns WHERE id = ' occasion-run-7'"), "draft");

  exec(seed_campaign_sql("done", "completed"));
  d.id = "done";
  EXPECT_THAT(persist_campaign_draft(state_, d, true), IsErrorKind(ErrorKind::kDatabase));
}

// The schedule fields are set straight in SQL. The save changes only the edited body and leaves
// status, scheduled_at and job_id as they were.
TEST_F(DraftStoreTest, SavingAScheduledCampaignKeepsItsScheduleJobAndStatus) {
  ASSERT_THAT(persist_campaign_draft(state_, weighted_draft("k1"), true), IsOk());
  exec("INSERT INTO jobs (id, workspace_id, job_type, status, created_at, updated_at) VALUES ('job-1', 'local', "
       "'campaign_send', 'pending', 1, 1);"
       "UPDATE campaigns SET status = 'scheduled', scheduled_at = 9000, job_id = 'job-1' WHERE id = 'k1'");
  CampaignDraftInput d = weighted_draft("k1");
  d.message_body = "Changed";
  const auto saved = persist_campaign_draft(state_, d, false);
  ASSERT_THAT(saved, IsOk());
  EXPECT_EQ(saved->status, "scheduled");
  EXPECT_EQ(saved->scheduled_at, 9000);
  EXPECT_EQ(saved->job_id, "job-1");
  EXPECT_EQ(saved->message_body, "Changed");
}

// Snapshot recipients point at the variants of a scheduled weighted campaign; the same variants
// save again (updated in place, orders shuffled), dropping a used one is a conflict.
TEST_F(DraftStoreTest, ScheduledWeightedCampaignSavesItsVariantsAgainWithoutBreakingTheSnapshot) {
  // The recipients reference variants va and vc, so those rows must survive each resave for the
  // snapshot to stay valid.
  ASSERT_THAT(persist_campaign_draft(state_, weighted_draft("k1"), true), IsOk());
  exec("UPDATE campaigns SET status = 'scheduled' WHERE id = 'k1';"
       "INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status, "
       "variant_id) VALUES ('r1', 'k1', '+601', 'opted_in', 'pending', 'va'), ('r2', 'k1', '+602', 'opted_in', "
       "'pending', 'vc')");
  const std::int64_t created_at = count("SELECT created_at FROM campaign_variants WHERE id = 'va'");
  clock_->advance(500);

  CampaignDraftInput d = weighted_draft("k1");
  d.variants = {{" vc ", "C2", "Body C2", 50, std::nullopt}, {"va", "A", "Body A", 20, std::nullopt},
                {"vb", "B", "Body B", 30, std::nullopt}};
  // " vc " is trimmed and matched to the existing vc row. sort_order follows the new list order
  // (vc 0, va 1, vb 2). Matched rows keep created_at, and updated_at advances by the 500 added to
  // the clock.
  ASSERT_THAT(persist_campaign_draft(state_, d, false), IsOk());
  EXPECT_EQ(text("SELECT group_concat(id || ':' || name || ':' || allocation || ':' || sort_order, ',') FROM "
                 "(SELECT * FROM campaign_variants WHERE campaign_id = 'k1' ORDER BY sort_order)"),
            "vc:C2:50:0,va:A:20:1,vb:B:30:2");
  EXPECT_EQ(count("SELECT created_at FROM campaign_variants WHERE id = 'va'"), created_at);
  EXPECT_EQ(count("SELECT updated_at FROM campaign_variants WHERE id = 'va'"), created_at + 500);
  // Recipient variant_ids are unchanged because the rows were updated in place, not replaced.
  EXPECT_EQ(text("SELECT group_concat(variant_id, ',') FROM (SELECT variant_id FROM campaign_recipients ORDER BY id)"),
            "va,vc");

  // The unused variant may go; a used one may not, nor may all of them through single mode.
  d.variants = {{"vc", "C2", "Body C2", 50, std::nullopt}, {"va", "A", "Body A", 50, std::nullopt}};
  ASSERT_THAT(persist_campaign_draft(state_, d, false), IsOk());
  const std::string before = stored_state("k1");
  d.variants = {{"vc", "C2", "Body C2", 50, std::nullopt}, {"vd", "D", "Body D", 50, std::nullopt}};
  // This list drops va, which recipient r1 still uses, so it is refused. stored_state at the end
  // confirms that neither this save nor the single-mode one changed anything.
  EXPECT_THAT(persist_campaign_draft(state_, d, false), IsErrorKind(ErrorKind::kConflict));
  CampaignDraftInput single = weighted_draft("k1");
  single.variant_mode = "single";
  single.variants.clear();
  EXPECT_THAT(persist_campaign_draft(state_, single, false), IsErrorKind(ErrorKind::kConflict));
  EXPECT_EQ(stored_state("k1"), before);
}

TEST_F(DraftStoreTest, WeightedDraftStoresOrdersAndSingleModeRemovesThem) {
  ASSERT_THAT(persist_campaign_draft(state_, weighted_draft("k1"), true), IsOk());
  // Loaded variants come back in sort_order, so index 2 is the third variant saved.
  const auto loaded = load_campaign_draft(state_, "k1");
  ASSERT_THAT(loaded, IsOk());
  ASSERT_EQ(loaded->variants.size(), 3U);
  EXPECT_EQ(loaded->variants[2], (CampaignVariantInput{"vc", "C", "Body C", 40, std::nullopt}));
  EXPECT_EQ(loaded->variant_mode, "weighted");

  CampaignDraftInput single = weighted_draft("k1");
  single.variant_mode = "single";
  single.variants.clear();
  // Switching a draft with no recipients to single mode deletes every variant row and stores the
  // mode.
  ASSERT_THAT(persist_campaign_draft(state_, single, false), IsOk());
  EXPECT_EQ(count("SELECT count(*) FROM campaign_variants"), 0);
  EXPECT_EQ(text("SELECT variant_mode FROM campaigns"), "single");
}

TEST_F(DraftStoreTest, LoadReturnsTheLatestSourceUnchangedForEveryStatus) {
  CampaignDraftInput d = session_draft();
  // The source includes a repeated contact id, a pasted recipient with variables, one tag filter
  // and an empty customer_type. Equality after loading shows that all of these return exactly as
  // saved.
  d.source = {"segment", "seg-1", {"c2", "c1", "c2"}, {{"+60 1", "Ann", {{"city", "KL"}}}}, {}};
  d.source.filters.tag_ids = {"t1"};
  d.source.filters.customer_type = "";
  d.attachment_id = std::nullopt;
  ASSERT_THAT(persist_campaign_draft(state_, d, true), IsOk());
  const std::string id = text("SELECT id FROM campaigns");
  // The campaign is set to completed before loading: load does not apply the editable-status rule
  // that save does.
  exec("UPDATE campaigns SET status = 'completed'");
  const auto loaded = load_campaign_draft(state_, id);
  ASSERT_THAT(loaded, IsOk());
  EXPECT_EQ(loaded->id, id);
  EXPECT_EQ(loaded->source, d.source);
  EXPECT_EQ(loaded->meta_template_config, d.meta_template_config);
  EXPECT_EQ(loaded->delivery_mode, "session_text");
}

TEST_F(DraftStoreTest, LoadRefusals) {
  ASSERT_THAT(persist_campaign_draft(state_, weighted_draft("k1"), true), IsOk());
  // "bare" and "archived" are seeded directly, and only "archived" gets a source row here. It is
  // then hidden by archived_at.
  exec(seed_campaign_sql("bare", "draft") + seed_campaign_sql("archived", "draft") +
       "UPDATE campaigns SET archived_at = 5 WHERE id = 'archived';"
       "INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at) "
       "VALUES ('s-arch', 'archived', 'pasted', '{\"sourceType\":\"pasted\",\"entityId\":null}', 1)");
  // A blank id, here only whitespace, is refused as a validation error before any lookup.
  EXPECT_THAT(load_campaign_draft(state_, " \t"), IsError(ErrorKind::kValidation, "a campaign is required"));
  // Each of these is reported as not found with an empty detail. "K1" shows that id matching is
  // case-sensitive, since "k1" exists.
  for (const char* id : {"unknown", "bare", "archived", "K1"}) {
    SCOPED_TRACE(id);
    EXPECT_THAT(load_campaign_draft(state_, id), IsError(ErrorKind::kNotFound, ""));
  }
  // A stored configuration whose parameterFormat is a number cannot be read, and load reports it
  // as an internal error.
  exec("UPDATE campaigns SET meta_template_config_json = '{\"parameterFormat\":7}' WHERE id = 'k1'");
  EXPECT_THAT(load_campaign_draft(state_, "k1"),
              IsError(ErrorKind::kInternal, "Meta template configuration could not be loaded"));
  // With the configuration reset to "{}", which loads, the source JSON lacking sourceType is the
  // fault that remains.
  exec("UPDATE campaigns SET meta_template_config_json = '{}' WHERE id = 'k1';"
       "UPDATE campaign_recipient_sources SET source_definition_json = '{\"entityId\":null}'");
  EXPECT_THAT(load_campaign_draft(state_, "k1"), IsError(ErrorKind::kInternal, "campaign source could not be loaded"));
}

}  // namespace
}  // namespace lumapost::campaigns
