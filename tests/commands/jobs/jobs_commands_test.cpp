// The job-queue and manual integrity commands through the channel, over the real migrated
// database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/invoke.h"
#include "support/test_app.h"
#include "support/schema_version.h"

namespace lumapost {
namespace {
using testing::healthy_database_reply;

using Kind = InvokeReply::Kind;

// Tests run list_jobs, control_job and run_integrity_check through invoke_command over a TestApp
// database. They check the page JSON and its summary counts, and refusals from validation, from
// decoding and from a missing job. They also check that a manual integrity run is both answered
// and written to integrity_runs. add_jobs seeds jobs whose ids combine the status and an index, as
// the expected id pending0 shows.
class JobsCommands : public ::testing::Test {
 protected:
  InvokeReply call(std::string_view name, std::string_view args) {
    return invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, false}, name, args);
  }
  testing::TestApp t_;
};

TEST_F(JobsCommands, ListJobsAnswersThePage) {
  t_.add_jobs("pending", 1);
  // A null status applies no filter.
  InvokeReply reply = call("list_jobs", R"({"query":{"status":null,"page":1,"pageSize":10}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const auto page = nlohmann::json::parse(reply.json);
  EXPECT_EQ(page["total"], 1);
  EXPECT_EQ(page["data"][0]["id"], "pending0");
  // With one pending job, active is 1 as well as pending, so pending jobs count as active.
  // nlohmann::json sorts object keys, so the dump lists them in alphabetical order.
  EXPECT_EQ(page["summary"].dump(),
            R"({"active":1,"completed":0,"failed":0,"paused":0,"pending":1,"running":0})");
}

TEST_F(JobsCommands, Refusals) {
  struct Case {
    const char* command;
    const char* args;
    Kind kind;
    const char* json;
  };
  // Page 0 passes decoding but fails validation. A missing pageSize fails decoding. An unknown job
  // id answers NOT_FOUND with a null detail.
  const Case cases[] = {
      {"list_jobs", R"({"query":{"page":0,"pageSize":10}})", Kind::kCommandError,
       R"({"code":"VALIDATION_ERROR","messageKey":"errors.validation","retryable":false,)"
       R"("detailSafe":"invalid job page bounds"})"},
      {"list_jobs", R"({"query":{"page":1}})", Kind::kDispatchFailure,
       R"("invalid args `query` for command `list_jobs`: missing field `pageSize`")"},
      {"control_job", R"({"input":{"jobId":"nope","action":"pause"}})", Kind::kCommandError,
       R"({"code":"NOT_FOUND","messageKey":"errors.notFound","retryable":false,"detailSafe":null})"},
  };
  for (const Case& c : cases) {
    InvokeReply reply = call(c.command, c.args);
    EXPECT_EQ(reply.kind, c.kind) << c.args;
    EXPECT_EQ(reply.json, c.json) << c.args;
  }
}

TEST_F(JobsCommands, ControlJobPausesAPendingJob) {
  t_.add_jobs("pending", 1);
  InvokeReply reply = call("control_job", R"({"input":{"jobId":"pending0","action":"pause"}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const auto record = nlohmann::json::parse(reply.json);
  EXPECT_EQ(record["id"], "pending0");
  EXPECT_EQ(record["status"], "paused");
}

TEST_F(JobsCommands, ManualIntegrityRunIsRecorded) {
  // The command takes no arguments, so the extra member is ignored.
  InvokeReply reply = call("run_integrity_check", R"({"ignored":true})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const auto run = nlohmann::json::parse(reply.json);
  EXPECT_EQ(run["trigger"], "manual");
  // Both sides are parsed and dumped, so member order and spacing cannot affect the comparison.
  EXPECT_EQ(run["database"].dump(),
            nlohmann::json::parse(healthy_database_reply()).dump());
  // The database lock is held while this statement reads back the recorded run; one manual row
  // must exist.
  auto db = t_.state->db->lock();
  auto statement = db->prepare("SELECT count(*) FROM integrity_runs WHERE trigger_type = 'manual'");
  ASSERT_TRUE(statement.has_value());
  ASSERT_TRUE(statement->step_row().has_value());
  EXPECT_EQ(statement->column_int64(0), 1);
}

}  // namespace
}  // namespace lumapost
