// The campaign draft commands through the channel, over the real migrated database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "commands/invoke.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;
using nlohmann::ordered_json;

// Runs save_campaign_draft and get_campaign_draft through invoke_command over a fresh database
// holding one account for each test. kDraft is a full draft with a padded name and template
// language, two weighted variants, a pasted source and a disabled monthly recurrence, chosen so
// that trimming and normalising show in what is read back. One test saves, loads and saves the
// loaded text again to show that the round trip leaves the stored columns unchanged; the other
// checks the coded refusals.
constexpr const char* kDraft =
    R"({"accountId":"account-1","name":" Spring ","messageBody":"Hi {{first_name}}","deliveryMode":"session_text",)"
    R"("metaTemplateName":null,"metaTemplateLanguage":" en_US ","unknownConsentPolicy":"warn",)"
    R"("missingValueBehavior":"empty","attachmentId":null,"variantMode":"weighted","variants":[)"
    R"({"id":"va","name":"A","body":"a","allocation":50},{"id":"vb","name":"B","body":"b","allocation":50}],)"
    R"("source":{"sourceType":"pasted","entityId":null,"pastedRecipients":[{"destination":"+60 12","displayName":"Ann",)"
    R"("variables":{"city":"KL"}}]},"recurrence":{"enabled":false,"interval":3,"unit":"month","monthDay":9}})";

class CampaignDraftCommands : public ::testing::Test {
 protected:
  void SetUp() override { t_.exec(testing::seed_account_sql()); }

  InvokeReply call(std::string_view name, const std::string& input) {
    return invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, true}, name, R"({"input":)" + input + "}");
  }

  // Joins every draft column into one text. In SQLite, || with a NULL gives NULL, so each nullable
  // column goes through ifnull with '-' to keep one null from blanking the whole row.
  std::string stored_columns() {
    return t_.text(
        "SELECT account_id || name || message_body || unknown_consent_policy || missing_value_behavior || "
        "ifnull(attachment_id, '-') || variant_mode || delivery_mode || ifnull(meta_template_name, '-') || "
        "ifnull(meta_template_language, '-') || meta_template_config_json || recurrence_enabled || "
        "recurrence_interval || ifnull(recurrence_unit, '-') || ifnull(recurrence_month_day, '-') FROM campaigns") +
           t_.text("SELECT group_concat(source_type || source_definition_json) FROM campaign_recipient_sources") +
           t_.text("SELECT group_concat(id || name || body || allocation || sort_order) FROM campaign_variants");
  }

  testing::TestApp t_;
};

TEST_F(CampaignDraftCommands, ALoadedDraftSentBackUnchangedStoresTheSameColumns) {
  const InvokeReply saved = call("save_campaign_draft", kDraft);
  ASSERT_EQ(saved.kind, Kind::kResult) << saved.json;
  const ordered_json summary = ordered_json::parse(saved.json);
  EXPECT_EQ(summary["status"], "draft");
  // The padded " Spring " is saved trimmed.
  EXPECT_EQ(summary["name"], "Spring");
  EXPECT_EQ(summary["sourceType"], "pasted");
  EXPECT_EQ(summary["variantCount"], 2);
  const std::string id = summary["id"];

  const InvokeReply loaded = call("get_campaign_draft", R"({"campaignId":")" + id + R"("})");
  ASSERT_EQ(loaded.kind, Kind::kResult) << loaded.json;
  const ordered_json draft = ordered_json::parse(loaded.json);
  std::vector<std::string> keys;
  for (const auto& [key, value] : draft.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "accountId", "name", "messageBody", "deliveryMode",
                                            "metaTemplateName", "metaTemplateLanguage", "metaTemplateConfig",
                                            "unknownConsentPolicy", "missingValueBehavior", "attachmentId",
                                            "variantMode", "variants", "source", "recurrence"}));
  EXPECT_EQ(draft["metaTemplateLanguage"], "en_US");
  // A variant saved without a segment reads back with segmentId written as null.
  EXPECT_EQ(draft["variants"][1].dump(), R"({"id":"vb","name":"B","body":"b","allocation":50,"segmentId":null})");
  // The recurrence was sent with unit month while disabled and reads back as day, with interval 3
  // and monthDay 9 kept.
  EXPECT_EQ(draft["recurrence"].dump(), R"({"enabled":false,"interval":3,"unit":"day","monthDay":9})");

  const std::string before = stored_columns();
  // The loaded text carries the id, so saving it updates the same draft; equal columns and an
  // equal second load show the round trip is stable.
  ASSERT_EQ(call("save_campaign_draft", loaded.json).kind, Kind::kResult);
  EXPECT_EQ(stored_columns(), before);
  EXPECT_EQ(call("get_campaign_draft", R"({"campaignId":")" + id + R"("})").json, loaded.json);
}

TEST_F(CampaignDraftCommands, ErrorsReachTheChannelCoded) {
  t_.exec(testing::seed_campaign_sql("k-run", "running"));
  ordered_json draft = ordered_json::parse(kDraft);
  draft["id"] = "k-run";
  const InvokeReply conflict = call("save_campaign_draft", draft.dump());
  ASSERT_EQ(conflict.kind, Kind::kCommandError);
  EXPECT_NE(conflict.json.find(R"("code":"CONFLICT")"), std::string::npos) << conflict.json;
  EXPECT_NE(conflict.json.find("only a draft or scheduled campaign can be edited"), std::string::npos);

  // An id of only spaces counts as missing.
  const InvokeReply blank = call("get_campaign_draft", R"({"campaignId":"   "})");
  ASSERT_EQ(blank.kind, Kind::kCommandError);
  EXPECT_NE(blank.json.find("a campaign is required"), std::string::npos) << blank.json;

  // One variant under weighted mode is invalid. The reply is a validation error even though id
  // still names the running k-run, so validation runs before the check on editable status.
  draft["variants"] = ordered_json::array({draft["variants"][0]});
  const InvokeReply invalid = call("save_campaign_draft", draft.dump());
  ASSERT_EQ(invalid.kind, Kind::kCommandError);
  EXPECT_NE(invalid.json.find(R"("code":"VALIDATION_ERROR")"), std::string::npos) << invalid.json;
}

}  // namespace
}  // namespace lumapost
