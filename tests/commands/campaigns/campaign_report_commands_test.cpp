// The campaign list, report and variant report commands through the channel, over the seeded
// database of the reports' own tests.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "application/campaigns/reports/report_seed.h"
#include "commands/invoke.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;
using nlohmann::ordered_json;

// Runs the list, report and variant report commands through invoke_command against one app shared
// by the whole suite, seeded with the same rows the report tests use. The fixture is a CRTP base:
// seed_sql supplies the seed text and app_ is the shared app, and every test here issues only list
// and get commands against it. Replies are parsed as ordered_json so that keys can return members
// in the order they were written, which is how member order is checked.
class CampaignReportCommands : public testing::SharedTestAppFixture<CampaignReportCommands> {
 public:
  static std::string seed_sql() { return testing::report_seed_sql(); }

 protected:
  static InvokeReply call(std::string_view name, const std::string& query) {
    return invoke_command(CommandEnv{app_->state.get(), nullptr, nullptr, true}, name, R"({"query":)" + query + "}");
  }

  // ordered_json keeps members in insertion order, so this lists them as the reply wrote them;
  // plain json would sort them.
  static std::vector<std::string> keys(const ordered_json& object) {
    std::vector<std::string> out;
    for (const auto& [key, value] : object.items()) out.push_back(key);
    return out;
  }
};

TEST_F(CampaignReportCommands, BoundsAnswerTheirCodedTexts) {
  struct Case {
    const char* command;
    const char* query;
    const char* detail;
  };
  // Each bound case is one past an upper page size: 51 for both lists (50 is accepted below), 201
  // for a report (200 is accepted) and 101 for the variant report. A campaign id of only spaces is
  // refused the same way.
  const Case cases[] = {
      {"list_campaigns", R"({"page":1,"pageSize":51})", "invalid campaign page bounds"},
      {"list_campaign_reports", R"({"page":1,"pageSize":51})", "invalid campaign report page bounds"},
      {"get_campaign_report", R"({"campaignId":"c-run","page":1,"pageSize":201})", "invalid campaign report query"},
      {"get_campaign_report", R"({"campaignId":"  ","page":1,"pageSize":10})", "invalid campaign report query"},
      {"get_campaign_variant_report", R"({"campaignId":"c-run","page":1,"pageSize":101})",
       "invalid variant report query"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.query);
    const InvokeReply reply = call(c.command, c.query);
    ASSERT_EQ(reply.kind, Kind::kCommandError) << reply.json;
    EXPECT_NE(reply.json.find(R"("code":"VALIDATION_ERROR")"), std::string::npos) << reply.json;
    EXPECT_NE(reply.json.find(c.detail), std::string::npos) << reply.json;
  }
}

TEST_F(CampaignReportCommands, ListsAnswerPagesAndLeaveOutWhatTheyMust) {
  const InvokeReply campaigns = call("list_campaigns", R"({"page":1,"pageSize":50,"accountId":null})");
  ASSERT_EQ(campaigns.kind, Kind::kResult) << campaigns.json;
  const ordered_json list = ordered_json::parse(campaigns.json);
  EXPECT_EQ(keys(list), (std::vector<std::string>{"data", "total", "page", "pageSize"}));
  EXPECT_EQ(list["total"], 5);
  // c-occ never appears in the campaign list, yet the report list includes it, so the two totals,
  // 5 and 4, count different sets.
  EXPECT_EQ(campaigns.json.find("c-occ"), std::string::npos);

  const InvokeReply reports = call("list_campaign_reports", R"({"page":1,"pageSize":50})");
  ASSERT_EQ(reports.kind, Kind::kResult) << reports.json;
  const ordered_json report_list = ordered_json::parse(reports.json);
  EXPECT_EQ(report_list["total"], 4);
  std::vector<std::string> kinds;
  // Each entry is reduced to id:reportKind so that order and kind are checked together.
  for (const auto& item : report_list["data"]) kinds.push_back(item["campaign"]["id"].get<std::string>() + ":" +
                                                               item["reportKind"].get<std::string>());
  EXPECT_EQ(kinds, (std::vector<std::string>{"c-paused:campaign", "c-run:campaign", "c-done:campaign",
                                             "c-occ:occasion"}));

  // Page 9 of 50 starts far past the four reports; it answers an empty page rather than an error
  // and still reports the real total.
  const InvokeReply past = call("list_campaign_reports", R"({"page":9,"pageSize":50})");
  ASSERT_EQ(past.kind, Kind::kResult) << past.json;
  EXPECT_EQ(past.json, R"({"data":[],"total":4,"page":9,"pageSize":50})");
}

TEST_F(CampaignReportCommands, ReportIsWrittenWithEveryMemberInOrder) {
  const InvokeReply reply = call("get_campaign_report", R"({"campaignId":"c-occ","page":1,"pageSize":200})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const ordered_json detail = ordered_json::parse(reply.json);
  EXPECT_EQ(keys(detail),
            (std::vector<std::string>{"summary", "recipients", "recipientTotal", "page", "pageSize", "runs"}));
  const ordered_json& summary = detail["summary"];
  EXPECT_EQ(keys(summary), (std::vector<std::string>{"campaign", "reportKind", "occasionRuleName", "pending",
                                                     "sending", "acknowledged", "failed", "ambiguous",
                                                     "excludedAtSend", "attempted", "runCount", "startedAt",
                                                     "completedAt", "metaTemplateName", "metaTemplateLanguage",
                                                     "errors"}));
  // c-occ is an occasion report, so it carries its rule name, and its template name is written as
  // null rather than left out.
  EXPECT_EQ(summary["reportKind"], "occasion");
  EXPECT_EQ(summary["occasionRuleName"], "Birthdays");
  EXPECT_TRUE(summary["metaTemplateName"].is_null());

  // A page size of 1 takes only the first recipient of c-run, r-06, and shows every recipient
  // member in order.
  const InvokeReply run = call("get_campaign_report", R"({"campaignId":"c-run","page":1,"pageSize":1})");
  ASSERT_EQ(run.kind, Kind::kResult) << run.json;
  EXPECT_EQ(ordered_json::parse(run.json)["recipients"].dump(),
            R"([{"id":"r-06","displayName":"Amy","destination":"+6000r-06","consent":"opted_in","status":"failed",)"
            R"("attemptCount":1,"lastErrorCode":"SEND_FAILED","sentAt":77}])");
  const InvokeReply done = call("get_campaign_report", R"({"campaignId":"c-done","page":1,"pageSize":1})");
  ASSERT_EQ(done.kind, Kind::kResult) << done.json;
  // The first run listed for c-done is run 30, and its missing scheduledAt is written as null.
  EXPECT_EQ(ordered_json::parse(done.json)["runs"][0].dump(),
            R"({"runNumber":30,"status":"completed","scheduledAt":null,"startedAt":30000,"completedAt":30500,)"
            R"("totalRecipients":33,"acknowledged":30,"failed":3,"ambiguous":0,"excluded":0})");
}

TEST_F(CampaignReportCommands, VariantReportTakesTheArrayFormAndLooksIdsUpUntrimmed) {
  // The three positions stand in for campaignId, page and pageSize.
  const InvokeReply array = call("get_campaign_variant_report", R"(["c-run",2,6])");
  ASSERT_EQ(array.kind, Kind::kResult) << array.json;
  const ordered_json report = ordered_json::parse(array.json);
  EXPECT_EQ(keys(report), (std::vector<std::string>{"campaignId", "campaignName", "variantMode", "variants",
                                                    "recipients", "recipientTotal", "page", "pageSize"}));
  EXPECT_EQ(report["variants"][1].dump(),
            R"({"id":"vb","name":"B","allocation":40,"segmentId":"seg-1","segmentName":"VIPs","assigned":4,)"
            R"("attempted":2,"acknowledged":1,"failed":1,"unconfirmed":0,"replies":1,"optOuts":1})");
  EXPECT_EQ(report["recipients"].dump(),
            R"([{"id":"r-08","displayName":"Amy","destination":"+6000r-08","variantId":"va","variantName":"A",)"
            R"("status":"failed","attempted":true,"replied":false,"optedOut":false}])");

  // Two or four elements and a fractional page all fail argument decoding, so they never reach the
  // command and answer a dispatch failure.
  for (const char* refused : {R"(["c-run",1])", R"(["c-run",1,50,1])", R"({"campaignId":"c-run","page":1.5,"pageSize":5})"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(call("get_campaign_variant_report", refused).kind, Kind::kDispatchFailure);
  }
  // The trailing space is kept in the lookup, so c-run is not found; compare get_campaign_report,
  // which refuses an all-space id as a validation error.
  const InvokeReply padded = call("get_campaign_variant_report", R"({"campaignId":"c-run ","page":1,"pageSize":50})");
  ASSERT_EQ(padded.kind, Kind::kCommandError) << padded.json;
  EXPECT_NE(padded.json.find(R"("code":"NOT_FOUND")"), std::string::npos) << padded.json;
}

}  // namespace
}  // namespace lumapost
