// Cloning campaigns over the real migrated schema: the name rule in code points, a weighted
// recurring template campaign copied column by column, and the sources that cannot be cloned.
#include "application/campaigns/maintenance/campaign_clone.h"

#include <gtest/gtest.h>

#include <string>

#include "application/campaigns/campaign_run_rows.h"
#include "support/expected_matchers.h"
#include "support/text_builders.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsErrorKind;
using testing::IsOk;
using testing::repeat;

// The clone stamps its new rows with this clock value, so every expected created_at, updated_at
// and occurred_at below equals it.
constexpr std::int64_t kNow = testing::FakeClock::kDefaultStartMs;
constexpr char kSourceJson[] =
    R"({"sourceType":"tag","entityId":"tag-1","contactIds":[],"pastedRecipients":[],"filters":{"consentState":null,)"
    R"("consentStates":["opted_in"],"leadSourceIds":[],"tagIds":[],"preferredLanguage":null,)"
    R"("countryCallingCode":null,"customerType":null}})";

// Both segments store this rule set, so the variants seeded below can point at segments that
// exist.
constexpr char kRuleSet[] = R"({"combinator":"and","rules":[{"field":"city","operator":"equals","value":"KL"}]})";

// The base fixture supplies add_campaign, exec, text and add_recipients, plus the db_ and clock_
// that every clone call takes.
class CampaignClone : public testing::CampaignRunRows {
 protected:
  // Campaign "src": running, weighted, monthly on the 15th, a template campaign with a stored
  // configuration, three variants at orders 2, 5 and 9 (two with segments), an older and a
  // newer source row, recipients and a job.
  void seed_source() {
    add_campaign("src", {.status = "running", .recurs = true, .interval = 2, .unit = "'month'", .month_day = "15"});
    // Segments are inserted before the variants that name them. The run fields set here
    // (next_restart_at, current_run_number 3, finalized_at, safety_acknowledged_at) are ones the
    // clone must not copy. Variants go in out of order (v9 first), so the clone has to read them
    // by sort_order.
    exec("INSERT INTO segments (id, workspace_id, name, rule_set_json, created_at, updated_at) VALUES "
         "('seg-1', 'local', 'S1', '" + std::string(kRuleSet) + "', 1, 1), ('seg-2', 'local', 'S2', '" + kRuleSet +
         "', 1, 1);"
         "UPDATE campaigns SET variant_mode = 'weighted', unknown_consent_policy = 'warn', "
         "missing_value_behavior = 'block', delivery_mode = 'meta_template', meta_template_name = 'spring', "
         "meta_template_language = 'en_US', meta_template_config_json = '{\"bodyParameters\":[]}', "
         "next_restart_at = 7, current_run_number = 3, finalized_at = 5, safety_acknowledged_at = 5 "
         "WHERE id = 'src';"
         "INSERT INTO campaign_variants (id, campaign_id, name, body, allocation, segment_id, sort_order, created_at) "
         "VALUES ('v9', 'src', 'Third', 'c', 20, NULL, 9, 1), ('v2', 'src', 'First', 'a', 50, 'seg-1', 2, 1), "
         "('v5', 'src', 'Second', 'b', 30, 'seg-2', 5, 1);"
         "INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at) "
         "VALUES ('s-old', 'src', 'paste', '{\"sourceType\":\"paste\"}', 1);");
    exec(std::string("INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, "
                     "created_at) VALUES ('s-new', 'src', 'tag', '") + kSourceJson + "', 2)");
    add_recipients("src", 2, "acknowledged");
  }
};

TEST_F(CampaignClone, NameIsTrimmedAndCountedInCodePoints) {
  seed_source();
  // 240 bytes but 120 code points, so this passes only if the limit counts code points rather than
  // bytes.
  const std::string greek = repeat("\xCE\xB1", 120);  // 120 two-byte letters
  // The cases cover trimming of spaces and a tab, exactly 120 ASCII or two-byte characters
  // (accepted), 121 of either (refused), empty and blank names, and a blank id. Every refusal
  // carries the same message.
  const struct {
    std::string id;
    std::string name;
    std::string stored;  // "" when refused
  } cases[] = {
      {"src", "  Spring again \t", "Spring again"},
      {"src", repeat("x", 120), repeat("x", 120)},
      {"src", " " + greek + " ", greek},
      {"src", repeat("x", 121), ""},
      {"src", greek + "\xCE\xB1", ""},
      {"src", "", ""},
      {"src", "   ", ""},
      {"  ", "Copy", ""},
  };
  for (const auto& c : cases) {
    // The trace shows the byte size, which tells the 120-code-point case (240 bytes) apart from
    // the 121-code-point case (242 bytes).
    SCOPED_TRACE("id '" + c.id + "', name of " + std::to_string(c.name.size()) + " bytes");
    // Counted before each call so that a refusal can be shown to insert no campaign row.
    const std::int64_t campaigns_before = std::stoll(text("SELECT count(*) FROM campaigns"));
    const auto clone = clone_campaign_record(*db_, clock_, c.id, c.name);
    // A blank id and a bad name give the same validation message, so one branch checks both.
    if (c.stored.empty()) {
      EXPECT_THAT(clone, IsError(ErrorKind::kValidation, "a campaign and clone name up to 120 characters are required"));
      EXPECT_EQ(std::stoll(text("SELECT count(*) FROM campaigns")), campaigns_before);
      continue;
    }
    ASSERT_THAT(clone, IsOk());
    EXPECT_EQ(clone->name, c.stored);
    // The trimmed name is what gets stored, not only what gets returned.
    EXPECT_EQ(text("SELECT name FROM campaigns WHERE id = '" + *clone->id + "'"), c.stored);
  }
}

TEST_F(CampaignClone, CopiesTheCompositionAndNothingOfTheRun) {
  seed_source();
  const std::string source_before = text("SELECT updated_at || status || job_id FROM campaigns WHERE id = 'src'");
  const auto clone = clone_campaign_record(*db_, clock_, "src", "Copy");
  ASSERT_THAT(clone, IsOk());
  const std::string id = *clone->id;
  ASSERT_NE(id, "src");
  const std::string where = " WHERE id = '" + id + "'";

  // Status resets to draft and current_run_number to 1 (the source has 3). Both timestamps take
  // the clock. Template, policy, variant and recurrence settings are copied unchanged.
  EXPECT_EQ(text("SELECT workspace_id || '|' || account_id || '|' || name || '|' || status || '|' || message_body || "
                 "'|' || unknown_consent_policy || '|' || missing_value_behavior || '|' || variant_mode || '|' || "
                 "delivery_mode || '|' || meta_template_name || '|' || meta_template_language || '|' || "
                 "meta_template_config_json || '|' || recurrence_enabled || '|' || recurrence_interval || '|' || "
                 "recurrence_unit || '|' || recurrence_month_day || '|' || created_at || '|' || updated_at || '|' || "
                 "current_run_number FROM campaigns" + where),
            "local|account-1|Copy|draft|Hello|warn|block|weighted|meta_template|spring|en_US|"
            "{\"bodyParameters\":[]}|1|2|month|15|" + std::to_string(kNow) + "|" + std::to_string(kNow) + "|1");
  // coalesce yields the first non-null value, so "all null" proves that every scheduling, run,
  // job, acknowledgement, restart and attachment column is empty on the clone.
  EXPECT_EQ(text("SELECT coalesce(scheduled_at, started_at, completed_at, archived_at, job_id, safety_acknowledged_at, "
                 "finalized_at, next_restart_at, attachment_id, 'all null') FROM campaigns" + where),
            "all null");
  // The comparison inside yields 1 when the definition matches kSourceJson. A single "tag:1:now"
  // entry means s-old was skipped and created_at was restamped.
  EXPECT_EQ(text("SELECT group_concat(source_type || ':' || (source_definition_json = '" + std::string(kSourceJson) +
                 "') || ':' || created_at) FROM campaign_recipient_sources WHERE campaign_id = '" + id + "'"),
            "tag:1:" + std::to_string(kNow));
  // sort_order is renumbered 0, 1, 2 from 2, 5, 9 while keeping the order. Segment links and
  // allocations carry over, and the missing segment shows as "-".
  EXPECT_EQ(text("SELECT group_concat(name || ':' || body || ':' || allocation || ':' || ifnull(segment_id, '-') || "
                 "':' || sort_order || ':' || updated_at, ',') FROM (SELECT * FROM campaign_variants WHERE "
                 "campaign_id = '" + id + "' ORDER BY sort_order)"),
            "First:a:50:seg-1:0:" + std::to_string(kNow) + ",Second:b:30:seg-2:1:" + std::to_string(kNow) +
                ",Third:c:20:-:2:" + std::to_string(kNow));
  // The clone gets fresh variant ids; none of the source's ids is reused.
  EXPECT_EQ(text("SELECT count(*) FROM campaign_variants WHERE campaign_id = '" + id + "' AND id IN ('v2','v5','v9')"),
            "0");
  EXPECT_EQ(text("SELECT count(*) FROM campaign_recipients WHERE campaign_id = '" + id + "'"), "0");
  // The one job is the source's own, so the clone creates no job.
  EXPECT_EQ(text("SELECT count(*) FROM jobs"), "1");
  EXPECT_EQ(text("SELECT updated_at || status || job_id FROM campaigns WHERE id = 'src'"), source_before);
  // The audit row is keyed by the clone's id and records only the source id in its summary.
  EXPECT_EQ(text("SELECT event_type || '|' || entity_type || '|' || actor_type || '|' || occurred_at || '|' || "
                 "summary_json_redacted FROM audit_events WHERE entity_id = '" + id + "'"),
            "campaign.cloned|campaign|local_user|" + std::to_string(kNow) + "|{\"sourceCampaignId\":\"src\"}");

  // The answer is the stored draft as it reads back.
  ASSERT_EQ(clone->variants.size(), 3u);
  // The returned variants are in sort order, so index 0 is the old order-2 variant.
  EXPECT_EQ(clone->variants[0].name, "First");
  EXPECT_EQ(clone->variants[0].segment_id, std::optional<std::string>("seg-1"));
  // The id in the answer is the one stored for the renumbered row at sort_order 2.
  EXPECT_EQ(clone->variants[2].id, text("SELECT id FROM campaign_variants WHERE campaign_id = '" + id +
                                        "' AND sort_order = 2"));
  // The returned source is parsed back from the stored kSourceJson.
  EXPECT_EQ(clone->source.source_type, "tag");
  EXPECT_EQ(clone->source.entity_id, std::optional<std::string>("tag-1"));
  EXPECT_EQ(clone->source.filters.consent_states, std::vector<std::string>{"opted_in"});
  // The fields are enabled, interval, unit and month day, taken from the source's recurrence
  // columns.
  EXPECT_EQ(clone->recurrence, (CampaignRecurrenceInput{true, 2, "month", 15}));
  EXPECT_EQ(clone->meta_template_name, std::optional<std::string>("spring"));

  // Names need not be unique.
  const auto again = clone_campaign_record(*db_, clock_, "src", "Copy");
  ASSERT_THAT(again, IsOk());
  // Cloning again with the same name succeeds and gets a new id.
  EXPECT_NE(*again->id, id);
}

TEST_F(CampaignClone, ANullRecurrenceUnitStaysNullButReadsAsDay) {
  // Created with add_campaign's defaults, so there is no recurrence and the unit column is null.
  add_campaign("plain", {.status = "completed"});
  // A source row is needed: a campaign without one is refused as not found (see "sourceless"
  // below).
  exec("INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at) "
       "VALUES ('s', 'plain', 'paste', '{\"sourceType\":\"paste\"}', 1)");
  const auto clone = clone_campaign_record(*db_, clock_, "plain", "Again");
  ASSERT_THAT(clone, IsOk());
  // The stored clone keeps the null unit and recurrence off, shown as "null0".
  EXPECT_EQ(text("SELECT ifnull(recurrence_unit, 'null') || recurrence_enabled FROM campaigns WHERE id = '" +
                 *clone->id + "'"),
            "null0");
  // The null unit reads back as "day" in the returned input, even though storage stays null.
  EXPECT_EQ(clone->recurrence.unit, "day");
  EXPECT_TRUE(clone->variants.empty());
}

TEST_F(CampaignClone, SourcesThatCannotBeClonedWriteNothing) {
  add_campaign("archived", {.status = "completed"});
  add_campaign("sourceless", {.status = "draft"});
  add_campaign("bad-source", {.status = "draft"});
  add_campaign("bad-config", {.status = "draft"});
  // "archived" is excluded by archived_at. "bad-config" has bodyParameters as a number instead of
  // an array. s2's definition lacks sourceType. "sourceless" gets no source row at all.
  exec("UPDATE campaigns SET archived_at = 9 WHERE id = 'archived';"
       "UPDATE campaigns SET meta_template_config_json = '{\"bodyParameters\":7}' WHERE id = 'bad-config';"
       "INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at) "
       "VALUES ('s1', 'archived', 'paste', '{\"sourceType\":\"paste\"}', 1), "
       "('s2', 'bad-source', 'paste', '{\"contactIds\":[]}', 1), "
       "('s3', 'bad-config', 'paste', '{\"sourceType\":\"paste\"}', 1)");
  // Missing, archived and sourceless campaigns are reported as not found. Stored JSON that cannot
  // be parsed is reported as internal, with a message naming the part that failed.
  const struct {
    const char* id;
    ErrorKind kind;
    const char* detail;
  } cases[] = {
      {"missing", ErrorKind::kNotFound, ""},
      {"archived", ErrorKind::kNotFound, ""},
      {"sourceless", ErrorKind::kNotFound, ""},
      {"bad-source", ErrorKind::kInternal, "campaign source could not be cloned"},
      {"bad-config", ErrorKind::kInternal, "Meta template configuration could not be cloned"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto clone = clone_campaign_record(*db_, clock_, c.id, "Copy");
    // An empty detail means only the error kind is checked.
    if (*c.detail == '\0') {
      EXPECT_THAT(clone, IsErrorKind(c.kind));
    } else {
      EXPECT_THAT(clone, IsError(c.kind, c.detail));
    }
  }
  // Only the four seeded campaigns remain; no failed call inserted a row.
  EXPECT_EQ(text("SELECT count(*) FROM campaigns"), "4");
  EXPECT_EQ(text("SELECT count(*) FROM audit_events WHERE event_type = 'campaign.cloned'"), "0");
  // No failure leaves a transaction open.
  EXPECT_FALSE(db_->in_transaction());
}

}  // namespace
}  // namespace lumapost::campaigns
