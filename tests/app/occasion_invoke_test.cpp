// Activating and re-saving an occasion rule through the binary under the test clock: the next
// send instant is computed from the clock's moment in the rule's own zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/lumapost_process.h"
#include "application/occasions/schedule.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"

namespace lumapost {
namespace {

using testing::IsOk;

constexpr std::int64_t kStartMs = 1'741'910'400'000;  // 2025-03-14 00:00 UTC

class OccasionInvoke : public ::testing::Test {
 protected:
  void SetUp() override {
    // A first run makes the database; the rule's rows are then written into it directly.
    ASSERT_EQ(invoke("bootstrap_app", "{}").exit_code, 0);
    auto database = open_database(dir_ / "roaming" / "lumapost.db", SystemClock::instance());
    ASSERT_THAT(database, IsOk());
    ASSERT_THAT((*database)->lock()->execute_script(
                    testing::seed_account_sql() + testing::seed_message_template_sql() +
                    "UPDATE message_templates SET account_id = 'account-1', review_status = 'reviewed';" +
                    testing::seed_occasion_rule_sql("rule-1") +
                    "UPDATE occasion_rules SET status = 'draft', next_run_at = NULL, starts_on = NULL, "
                    "ends_on = NULL;"),
                IsOk());
    ::setenv("LUMAPOST_TEST_CLOCK_START_MS", std::to_string(kStartMs).c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("LUMAPOST_TEST_CLOCK_START_MS");
    std::filesystem::remove_all(dir_);
  }

  testing::ProcessOutput invoke(const std::string& name, const std::string& args) {
    testing::LumapostProcess process({"--data-dir", dir_.string(), "--invoke", name, args});
    return process.finish();
  }
  nlohmann::json rule_after(const std::string& name, const std::string& args) {
    const testing::ProcessOutput out = invoke(name, args);
    EXPECT_EQ(out.exit_code, 0) << out.out;
    return nlohmann::json::parse(out.out, nullptr, false);
  }

  // The first send at the rule's 08:15 strictly after the clock's start, in `zone`.
  static std::int64_t expected_next(const std::string& zone) {
    occasions::OccasionScheduleInput schedule;
    schedule.send_time = "08:15";
    schedule.time_zone = zone;
    auto next = occasions::next_occasion_run_at(schedule, kStartMs);
    EXPECT_THAT(next, IsOk());
    return next.value_or(0);
  }

  std::filesystem::path dir_ = testing::fresh_data_dir("occasion-invoke");
};

TEST_F(OccasionInvoke, ActivateThenResaveInAnotherZoneComputeFromTheTestClock) {
  const auto activated = rule_after("control_occasion", R"({"input":{"id":"rule-1","action":"activate"}})");
  ASSERT_TRUE(activated["nextRunAt"].is_number_integer()) << activated.dump();
  // 08:15 in London on 14 March 2025 (GMT) is after midnight UTC that day.
  EXPECT_EQ(activated["nextRunAt"], expected_next("Europe/London"));
  EXPECT_EQ(activated["nextRunAt"], kStartMs + (8 * 60 + 15) * 60'000);

  const auto resaved = rule_after(
      "save_occasion",
      R"({"input":{"id":"rule-1","accountId":"account-1","name":"Birthdays","description":"",)"
      R"("occasionType":"birthday","dateFieldKey":"birthday","defaultTemplateId":"template-1",)"
      R"("matchPreferredLanguage":false,"schedule":{"sendTime":"08:15","timeZone":"Asia/Tokyo"},"status":"active"}})");
  ASSERT_TRUE(resaved["nextRunAt"].is_number_integer()) << resaved.dump();
  // 08:15 in Tokyo on 14 March is 23:15 UTC on the 13th, before the clock's moment: the next day's.
  EXPECT_EQ(resaved["nextRunAt"], expected_next("Asia/Tokyo"));
  EXPECT_EQ(resaved["nextRunAt"], kStartMs + (23 * 60 + 15) * 60'000);
}

}  // namespace
}  // namespace lumapost
