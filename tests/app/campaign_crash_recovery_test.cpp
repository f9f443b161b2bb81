// Nothing is sent twice across a killed process: the headless binary sends a campaign to the fake
// Graph server (which outlives every process), is killed or crashes at a chosen point, and is
// started again until the campaign's job is completed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/lumapost_process.h"
#include "fakes/fake_graph_server.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeGraphServer;
using testing::LumapostProcess;

constexpr char kMessagesPath[] = "/v24.0/998877665544/messages";
constexpr int kKilledStatus = 137;

// One headless process; its address line gives the port and the token.
class Headless {
 public:
  Headless(const std::filesystem::path& dir, const std::string& crash_at) {
    if (!crash_at.empty()) ::setenv("LUMAPOST_TEST_CRASH_AT", crash_at.c_str(), 1);
    process_ = std::make_unique<LumapostProcess>(
        std::vector<std::string>{"--headless", "--data-dir", dir.string(), "--port", "0"});
    ::unsetenv("LUMAPOST_TEST_CRASH_AT");
    line_ = process_->read_line();
    static const std::regex kLine(R"(Lumapost listening on http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]{64}))");
    std::smatch m;
    if (std::regex_match(line_, m, kLine)) {
      port_ = std::stoi(m[1]);
      token_ = m[2];
    }
  }

  bool serving() const { return port_ != 0; }
  const std::string& line() const { return line_; }

  // The command's answer; a failed request (the process died) answers nullopt.
  std::optional<json> invoke(const std::string& name, const std::string& args, int expected_status = 200) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(120s);
    auto reply = client.Post(("/invoke/" + name).c_str(), {{"Authorization", "Bearer " + token_}}, args,
                             "application/json");
    if (!reply) return std::nullopt;
    EXPECT_EQ(reply->status, expected_status) << name << ": " << reply->body;
    return json::parse(reply->body, nullptr, false);
  }

  int kill_now() { return process_->finish(SIGKILL).exit_code; }
  int stop() { return process_->finish(SIGTERM).exit_code; }
  int wait_exit(std::chrono::milliseconds limit) { return process_->wait_exit(limit); }

 private:
  std::unique_ptr<LumapostProcess> process_;
  std::string line_;
  int port_ = 0;
  std::string token_;
};

class CampaignCrashRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("LUMAPOST_TEST_GRAPH_ENDPOINT", server_.base_url().c_str(), 1);
    ::setenv("LUMAPOST_TEST_GRAPH_CA", server_.ca_file().c_str(), 1);
    server_.reply("/v24.0/102030405060/phone_numbers",
                  FakeGraphServer::json(R"({"data":[{"id":"998877665544","verified_name":"Acme Shop",)"
                                        R"("display_phone_number":"+60 12-345 6789"}]})"));
    server_.reply_with(kMessagesPath, [this](const testing::LoggedRequest&) {
      return FakeGraphServer::json(R"({"messaging_product":"whatsapp","messages":[{"id":"wamid.)" +
                                   std::to_string(++message_ids_) + R"("}]})");
    });
  }
  void TearDown() override {
    ::unsetenv("LUMAPOST_TEST_GRAPH_ENDPOINT");
    ::unsetenv("LUMAPOST_TEST_GRAPH_CA");
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path database_path() const { return dir_ / "roaming" / "lumapost.db"; }

  // The database is made by a first run; `contacts` opted-in contacts are then written into it.
  void seed_contacts(int contacts) {
    LumapostProcess first({"--data-dir", dir_.string(), "--invoke", "bootstrap_app", "{}"});
    ASSERT_EQ(first.finish().exit_code, 0);
    auto db = db::Connection::open(database_path().string());
    ASSERT_TRUE(db.has_value());
    std::string sql = "BEGIN;";
    for (int i = 1; i <= contacts; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "%06d", i);
      sql += std::string("INSERT INTO contacts (id, workspace_id, display_name, consent_state, created_at, "
                         "updated_at) VALUES ('k") + id + "', 'local', 'Contact', 'opted_in', 1, 1);"
             "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, "
             "is_primary, created_at) VALUES ('i" + id + "', 'k" + id + "', 'phone', '+60123" + id + "', '+60123" +
             id + "', 1, 1);";
    }
    sql += "COMMIT;";
    ASSERT_TRUE((*db)->execute_script(sql).has_value());
  }

  // Creates and connects the Meta account; its id.
  std::string connect_account(Headless& app) {
    auto created = app.invoke("create_meta_cloud_account",
                              R"({"input":{"displayName":"Shop","wabaId":"102030405060","phoneNumberId":)"
                              R"("998877665544","accessToken":"EAAGtestTOKENvalue1234567890secret"}})");
    EXPECT_TRUE(created && created->contains("id"));
    if (!created || !created->contains("id")) return "";
    const std::string id = (*created)["id"];
    if ((*created)["connectionState"] != "connected") {
      auto connected = app.invoke("connect_messaging_account", R"({"input":{"accountId":")" + id + R"("}})");
      EXPECT_TRUE(connected && (*connected)["connectionState"] == "connected");
    }
    return id;
  }

  static std::string finalize_args(const std::string& account_id) {
    return R"({"input":{"scheduledAt":null,"safetyAcknowledged":true,"id":null,"accountId":")" + account_id +
           R"(","name":"Spring","messageBody":"Hello {{display_name}}","deliveryMode":"session_text",)"
           R"("metaTemplateName":null,"metaTemplateLanguage":null,"unknownConsentPolicy":"exclude",)"
           R"("missingValueBehavior":"empty","attachmentId":null,"variantMode":"single","variants":[],)"
           R"("source":{"sourceType":"all_contacts","entityId":null}}})";
  }

  // A fresh connection per read: the processes come and go under it.
  std::string text(const std::string& sql) {
    for (int tries = 0; tries < 50; ++tries) {
      auto db = db::Connection::open(database_path().string());
      if (db) {
        auto statement = (*db)->prepare(sql);
        if (statement) {
          auto row = statement->step();
          if (row) return *row ? (statement->is_null(0) ? "NULL" : statement->column_text(0)) : "<none>";
        }
      }
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "unreadable: " << sql;
    return "";
  }
  std::int64_t count(const std::string& sql) { return std::stoll(text(sql)); }
  std::string job_status() { return text("SELECT coalesce((SELECT status FROM jobs LIMIT 1), '-')"); }

  // Waits until the job reads one of `statuses`; false when `limit` passes first.
  bool wait_for_job(const std::set<std::string>& statuses, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (statuses.contains(job_status())) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // The destinations of the sends the fake received, in order.
  std::vector<std::string> sent_destinations() const {
    std::vector<std::string> out;
    for (const auto& request : server_.requests()) {
      if (request.path != kMessagesPath) continue;
      const json body = json::parse(request.body, nullptr, false);
      out.push_back(body.is_object() && body.contains("to") ? digits(body["to"].get<std::string>()) : "<unreadable>");
    }
    return out;
  }
  std::size_t sends() const {
    std::size_t n = 0;
    for (const auto& request : server_.requests()) n += request.path == kMessagesPath;
    return n;
  }

  // The checks that hold after every interrupted run that completed: `total` recipients, at most
  // `kills` of them ambiguous.
  void expect_sent_exactly_once(std::int64_t total, std::int64_t kills) {
    const std::vector<std::string> sent = sent_destinations();
    const std::set<std::string> distinct(sent.begin(), sent.end());
    EXPECT_EQ(distinct.size(), sent.size()) << "a destination was sent twice";
    EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients WHERE status IN ('pending', 'sending')"), 0);
    const std::int64_t ambiguous = count("SELECT count(*) FROM campaign_recipients WHERE status = 'ambiguous'");
    EXPECT_LE(ambiguous, kills);
    EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients r WHERE status = 'ambiguous' AND "
                    "(last_error_code <> 'INTERRUPTED_AMBIGUOUS' OR (SELECT group_concat(outcome) FROM "
                    "campaign_attempts a WHERE a.recipient_id = r.id) IS NOT 'started')"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients r WHERE status = 'acknowledged' AND "
                    "(SELECT count(*) FROM campaign_attempts a WHERE a.recipient_id = r.id) <> 1"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients WHERE status NOT IN ('acknowledged', 'ambiguous')"), 0);
    std::set<std::string> acknowledged;
    {
      auto db = db::Connection::open(database_path().string());
      ASSERT_TRUE(db.has_value());
      auto select = (*db)->prepare("SELECT destination_normalized FROM campaign_recipients WHERE status = 'acknowledged'");
      ASSERT_TRUE(select.has_value());
      while (true) {
        auto row = select->step();
        ASSERT_TRUE(row.has_value());
        if (!*row) break;
        acknowledged.insert(digits(select->column_text(0)));
      }
    }
    EXPECT_EQ(std::count_if(acknowledged.begin(), acknowledged.end(),
                            [&](const std::string& d) { return !distinct.contains(d); }),
              0)
        << "an acknowledged recipient never reached the fake";
    EXPECT_EQ(count("SELECT count(*) - count(DISTINCT idempotency_key) FROM campaign_attempts"), 0);
    EXPECT_EQ(text("SELECT count(*) || '|' || coalesce(sum(acknowledged + ambiguous), 0) FROM campaign_run_reports"),
              "1|" + std::to_string(total));
    EXPECT_EQ(count("SELECT count(*) FROM app_notifications WHERE event_type = 'campaign_started'"), 1);
  }

  // The one recipient left ambiguous (its destination), or "" when none is.
  std::string ambiguous_destination() {
    return digits(text("SELECT coalesce((SELECT group_concat(destination_normalized) FROM campaign_recipients "
                "WHERE status = 'ambiguous'), '')"));
  }

  // A destination as the database and the request body both give it: without a leading "+".
  static std::string digits(std::string destination) {
    if (destination.starts_with('+')) destination.erase(0, 1);
    return destination;
  }

  // A start with `crash_at` set that finalises the campaign (its answer arrives or, when the crash
  // comes inside it, does not) and then ends at the crash.
  void finalize_until_crash(const std::string& crash_at, bool answered) {
    Headless app(dir_, crash_at);
    ASSERT_TRUE(app.serving()) << app.line();
    EXPECT_EQ(app.invoke("finalize_campaign", finalize_args(connect_account(app))).has_value(), answered);
    EXPECT_EQ(app.wait_exit(120s), kKilledStatus);
  }

  // Starts the binary again (no crash set) until the job is completed, and stops it.
  void restart_until_completed() {
    Headless again(dir_, "");
    ASSERT_TRUE(again.serving()) << again.line();
    ASSERT_TRUE(wait_for_job({"completed"}, 120s)) << "job: " << job_status();
    EXPECT_EQ(again.stop(), 0);
  }

  FakeGraphServer server_;
  std::atomic<std::size_t> message_ids_{0};  // sends answered
  std::filesystem::path dir_ = testing::fresh_data_dir("campaign-crash");
};

// Each row's interruption comes at the 300th send; the recipients after it prove the run goes on.
// (Sized for the debug build on a loaded machine, where a send takes tens of milliseconds.)
constexpr int kRowRecipients = 400;

// The longer cases are suites of their own, so that ctest runs them side by side.
class CampaignHeldSendKill : public CampaignCrashRecovery {};
class CampaignRandomKills : public CampaignCrashRecovery {};

TEST_F(CampaignHeldSendKill, KilledWhileTheFakeHoldsASendTheHeldRecipientIsLeftAmbiguous) {
  seed_contacts(kRowRecipients);
  {
    Headless app(dir_, "");
    ASSERT_TRUE(app.serving()) << app.line();
    server_.hold(kMessagesPath, 300);
    ASSERT_TRUE(app.invoke("finalize_campaign", finalize_args(connect_account(app))));
    ASSERT_TRUE(server_.wait_for_hold(120s));
    EXPECT_EQ(app.kill_now(), kKilledStatus);
    server_.release();
  }
  const std::string interrupted = sent_destinations().at(299);
  ASSERT_NO_FATAL_FAILURE(restart_until_completed());
  expect_sent_exactly_once(kRowRecipients, 1);
  EXPECT_EQ(ambiguous_destination(), interrupted);
  EXPECT_EQ(sends(), static_cast<std::size_t>(kRowRecipients));
}

struct CrashRow {
  const char* name;
  const char* crash_at;
  bool fake_got_it;  // the interrupted recipient's request reached the fake
};

class CampaignSendCrash : public CampaignCrashRecovery, public ::testing::WithParamInterface<CrashRow> {};

TEST_P(CampaignSendCrash, TheInterruptedRecipientIsAmbiguousAndNoOtherIsSentTwice) {
  const CrashRow& row = GetParam();
  seed_contacts(kRowRecipients);
  ASSERT_NO_FATAL_FAILURE(finalize_until_crash(row.crash_at, true));
  ASSERT_EQ(sends(), row.fake_got_it ? 300U : 299U);
  const std::string last_sent = sent_destinations().back();
  ASSERT_NO_FATAL_FAILURE(restart_until_completed());
  expect_sent_exactly_once(kRowRecipients, 1);
  const std::string ambiguous = ambiguous_destination();
  ASSERT_NE(ambiguous, "");
  EXPECT_EQ(ambiguous == last_sent, row.fake_got_it);
  EXPECT_EQ(sends(), static_cast<std::size_t>(row.fake_got_it ? kRowRecipients : kRowRecipients - 1));
}

INSTANTIATE_TEST_SUITE_P(Table, CampaignSendCrash,
                         ::testing::Values(CrashRow{"AfterAttemptCommit", "after_attempt_commit:300", false},
                                           CrashRow{"AfterTransportAnswer", "after_transport_answer:300", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CampaignCrashRecovery, ACrashWhileFinalisingLeavesADraftWithNothingToSend) {
  seed_contacts(kRowRecipients);
  ASSERT_NO_FATAL_FAILURE(finalize_until_crash("in_snapshot_transaction:1", false));
  Headless again(dir_, "");
  ASSERT_TRUE(again.serving()) << again.line();
  EXPECT_EQ(text("SELECT group_concat(status) FROM campaigns"), "draft");
  EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM jobs"), 0);
  EXPECT_EQ(again.stop(), 0);
  EXPECT_EQ(sends(), 0U);
}

TEST_F(CampaignCrashRecovery, ACrashInRunCompletionCompletesOnceAfterTheRestart) {
  seed_contacts(kRowRecipients);
  ASSERT_NO_FATAL_FAILURE(finalize_until_crash("in_run_completion:1", true));
  EXPECT_EQ(sends(), static_cast<std::size_t>(kRowRecipients));
  EXPECT_EQ(count("SELECT count(*) FROM campaign_run_reports"), 0);
  ASSERT_NO_FATAL_FAILURE(restart_until_completed());
  expect_sent_exactly_once(kRowRecipients, 0);
  EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients WHERE status = 'acknowledged'"), kRowRecipients);
  EXPECT_EQ(count("SELECT count(*) FROM app_notifications WHERE event_type = 'campaign_completed'"), 1);
  EXPECT_EQ(sends(), static_cast<std::size_t>(kRowRecipients));
}

// Kills at seeded random points of one campaign, a start after each. A kill spends one of the
// job's attempts; when recovery fails the job for good, the campaign is failed with it and a retry
// of the job resumes it. Eight kills fail the job for good twice (after the 5th and the 8th).
TEST_F(CampaignRandomKills, RandomKillsOfALargerCampaignSendNothingTwice) {
  constexpr int kRecipients = 1'000;
  constexpr std::size_t kKills = 8;
  const unsigned seed = std::random_device{}();
  std::cout << "random kill seed: " << seed << std::endl;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::vector<std::size_t> targets;
  {
    std::uniform_int_distribution<std::size_t> pick(50, kRecipients - 50);
    std::set<std::size_t> chosen;
    while (chosen.size() < kKills) chosen.insert(pick(random));
    targets.assign(chosen.begin(), chosen.end());
  }
  seed_contacts(kRecipients);
  const auto started = std::chrono::steady_clock::now();
  int failed_for_good = 0;
  for (std::size_t start = 0;; ++start) {
    Headless app(dir_, "");
    ASSERT_TRUE(app.serving()) << app.line();
    if (start == 0) {
      ASSERT_TRUE(app.invoke("finalize_campaign", finalize_args(connect_account(app))));
    } else if (job_status() == "failed") {
      ++failed_for_good;
      EXPECT_EQ(text("SELECT status FROM campaigns"), "failed");
      const std::string job_id = text("SELECT id FROM jobs");
      ASSERT_TRUE(app.invoke("control_job", R"({"input":{"jobId":")" + job_id + R"(","action":"retry"}})"));
      EXPECT_EQ(text("SELECT status || '|' || coalesce(completed_at, '-') FROM campaigns"), "running|-");
    }
    if (start == kKills) {
      ASSERT_TRUE(wait_for_job({"completed"}, 300s)) << "job: " << job_status();
      EXPECT_EQ(app.stop(), 0);
      break;
    }
    const auto deadline = std::chrono::steady_clock::now() + 300s;
    while (message_ids_ < targets[start] && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_GE(message_ids_.load(), targets[start]) << "start " << start << ", job " << job_status();
    EXPECT_EQ(app.kill_now(), kKilledStatus);
  }
  EXPECT_EQ(failed_for_good, 2);
  expect_sent_exactly_once(kRecipients, kKills);
  EXPECT_EQ(text("SELECT status FROM campaigns"), "completed");
  std::cout << kRecipients << " recipients, " << kKills << " kills: "
            << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()
            << " s" << std::endl;
}

}  // namespace
}  // namespace lumapost
