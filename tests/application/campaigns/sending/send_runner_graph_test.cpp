// The runner through the worker and the real Meta client against the fake Graph server: a large
// campaign goes out once to each destination, on one kept-alive connection, and its run closes.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application/app_state.h"
#include "application/background/job_handler_registry.h"
#include "application/background/worker_tick.h"
#include "application/campaigns/sending/send_runner.h"
#include "fakes/fake_graph_server.h"
#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::testing {
namespace {

constexpr const char* kPhoneId = "998877665544";
constexpr int kRecipients = 10'000;

class CampaignSendOverGraph : public TestAppFixture {
 protected:
  void SetUp() override {
    exec(seed_account_sql("account-1"));
    // Points the real client at the fake server, using its CA file and two timeout values.
    const GraphEndpointForTesting endpoint{server_.base_url(), server_.ca_file(), std::chrono::milliseconds(2'000),
                                           std::chrono::milliseconds(20'000)};
    // The directory holding the fake server's CA file is passed together with the endpoint.
    auto built = build_meta_cloud_client_for_testing(store_, std::filesystem::path(server_.ca_file()).parent_path(),
                                                     endpoint);
    ASSERT_THAT(built, IsOk());
    // Stores credentials for the same phone id that the reply route below uses.
    ASSERT_THAT((*built)->save_credentials("account-1", {"102030405060", kPhoneId, "v24.0", "EAAGtestTOKENvalue1234567890"}), IsOk());
    state_.transports.emplace("meta_cloud", *built);
    // The worker finds the runner through this registry entry for the campaign_send job type.
    registry_.set_handler("campaign_send", [](AppState& app, const JobContext& job) {
      return campaigns::run_campaign_send_job(app, job.job_id, job.payload_json);
    });
  }

  FakeGraphServer server_;
  JobHandlerRegistry registry_;
};

TEST_F(CampaignSendOverGraph, TenThousandRecipientsGoOutOnceEachOnOneConnection) {
  // Each acceptance gets its own message id.
  server_.reply_with(std::string("/v24.0/") + kPhoneId + "/messages", [this](const LoggedRequest&) {
    return FakeGraphServer::json(R"({"messages":[{"id":"wamid.)" + std::to_string(server_.request_count()) + "\"}]}");
  });
  // Seeds the job, the campaign and the recipients directly in one batch. The recursive CTE
  // numbers rows 1 to 10,000, so row 7 becomes r00007 at +60110000007.
  exec("INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, max_attempts, created_at, updated_at) "
       "VALUES ('job-c1', 'local', 'campaign_send', 'pending', '{\"campaignId\":\"c1\"}', 5, 1, 1);"
       "INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id, "
       "delivery_mode, message_body, unknown_consent_policy) VALUES ('c1', 'local', 'account-1', 'Spring', "
       "'scheduled', 1, 1, 'job-c1', 'session_text', 'Hello', 'warn');"
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRecipients) +
       ") INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, rendered_body, "
       "resolved_variables_json, consent_snapshot, status) "
       "SELECT printf('r%05d', i), 'c1', printf('+6011%07d', i), 'Hello', '{}', 'unknown', 'pending' FROM n");

  // A single worker tick has to send all 10,000 recipients and close the run.
  ASSERT_THAT(run_worker_tick(state_, registry_, "worker-test"), IsOkAndHolds(TickResult::kJobRan));

  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), static_cast<std::size_t>(kRecipients));
  std::set<std::string> destinations;
  for (const LoggedRequest& request : requests) {
    // The body is parsed without exceptions. A missing or unreadable "to" yields "", which the
    // count("") check below catches.
    destinations.insert(nlohmann::json::parse(request.body, nullptr, false).value("to", std::string()));
  }
  EXPECT_EQ(destinations.size(), static_cast<std::size_t>(kRecipients));
  EXPECT_EQ(destinations.count(""), 0u);
  // All 10,000 requests must have used a single connection to the server.
  EXPECT_EQ(server_.connection_count(), 1u);
  EXPECT_EQ(count("SELECT count(*) FROM campaign_attempts WHERE attempt_number = 1 AND outcome = 'acknowledged'"),
            kRecipients);
  EXPECT_EQ(count("SELECT count(*) FROM campaign_attempts"), kRecipients);
  EXPECT_EQ(count("SELECT count(DISTINCT transport_external_id) FROM campaign_recipients "
                  "WHERE status = 'acknowledged' AND attempt_count = 1"),
            kRecipients);
  // The run report shows all 10,000 recipients acknowledged, with 0 failed and 0 ambiguous.
  EXPECT_EQ(text("SELECT status || '|' || acknowledged || '|' || failed || '|' || ambiguous FROM campaign_run_reports"),
            "completed|10000|0|0");
  EXPECT_EQ(text("SELECT c.status || '|' || j.status || '|' || j.progress_current FROM campaigns c "
                 "JOIN jobs j ON j.id = c.job_id"),
            "completed|completed|10000");
}

}  // namespace
}  // namespace lumapost::testing
