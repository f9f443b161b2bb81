/*
 * Tests startup and manual integrity recovery. A run checks the database, applies the recovery
 * steps to interrupted rows, tallies what it recovered and what still needs attention, and writes
 * one integrity_runs row; load_latest_integrity_run reads the newest row back. Each test builds a
 * TestApp, seeds rows with raw SQL, runs recovery and checks both the returned run and the tables
 * it touched. Steps taken from default_recovery_steps can be replaced one at a time to inject
 * fixed counts or a failure.
 */
#include "application/recovery/recovery.h"

#include <gtest/gtest.h>

#include "commands/core/core_json.h"
#include "infrastructure/database/migrations.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost {
namespace {
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::TestApp;
using ::lumapost::testing::seed_account_sql;
using ::lumapost::testing::seed_backup_record_sql;
using ::lumapost::testing::seed_campaign_sql;
using ::lumapost::testing::seed_import_session_sql;
using ::lumapost::testing::seed_recipient_sql;

// Prefix for seeding jobs; callers append value tuples in this column order and end the statement
// with a semicolon.
constexpr std::string_view kJobColumns =
    "INSERT INTO jobs(id,workspace_id,job_type,status,last_error_code,created_at,updated_at) VALUES";

// On an empty database nothing is recovered and nothing needs attention. Database health reports
// the newest built-in migration's version, integrity "ok" and zero foreign-key violations. Both
// JSON columns keep camelCase members in a fixed order, and the reloaded latest run equals the
// returned one member for member.
TEST(IntegrityRecovery, FreshDatabaseRecordsOneHealthyStartupRow) {
  TestApp t;
  auto run = run_startup_recovery(*t.state);
  ASSERT_THAT(run, IsOk());
  EXPECT_EQ(run->trigger, "startup");
  EXPECT_EQ(run->status, "healthy");
  EXPECT_EQ(run->checked_at, t.clock->now_ms());
  EXPECT_EQ(run->database, (DatabaseHealth{"healthy", db::built_in_migrations().back().version, "ok", 0}));
  EXPECT_EQ(run->wal_busy, 0);
  EXPECT_EQ(t.count("SELECT count(*) FROM integrity_runs WHERE trigger_type='startup' AND workspace_id='local'"), 1);
  EXPECT_EQ(t.text("SELECT recovered_json FROM integrity_runs"),
            R"({"accountStates":0,"campaignRecipients":0,"durableJobs":0,"importSessions":0,"backupRecords":0})");
  EXPECT_EQ(t.text("SELECT attention_json FROM integrity_runs"),
            R"({"ambiguousCampaignRecipients":0,"failedJobs":0,"disconnectedAccounts":0})");
  EXPECT_THAT(load_latest_integrity_run(*t.state), ::lumapost::testing::IsOkAndHolds(*run));
}

// Worked case. j-retry is pending with INTERRUPTED_RETRY, so i1 goes back to queued, stamped with
// the clock, while i2 follows the failed j-failed and stays importing. b1 goes from running to
// queued and is counted; b2 is already queued and b3 is completed, so neither counts. That gives 1
// import plus 1 backup recovered, and the failed job asks for attention.
TEST(IntegrityRecovery, InterruptedImportsAndBackupsFollowTheirRetriedJob) {
  TestApp t;
  t.exec(std::string(kJobColumns) +
         "('j-retry','local','x','pending','INTERRUPTED_RETRY',1,1),('j-failed','local','x','failed',"
         "'INTERRUPTED_AMBIGUOUS',1,1);" +
         seed_import_session_sql("i1", "importing", "j-retry", 5) +
         seed_import_session_sql("i2", "importing", "j-failed", 5) + seed_backup_record_sql("b1", "running", "j-retry") +
         seed_backup_record_sql("b2", "queued", "j-retry") + seed_backup_record_sql("b3", "completed", "j-retry"));
  auto run = run_startup_recovery(*t.state);
  ASSERT_THAT(run, IsOk());
  EXPECT_EQ(run->recovered.import_sessions, 1u);
  EXPECT_EQ(run->recovered.backup_records, 1u);
  EXPECT_EQ(t.text("SELECT status || ':' || updated_at FROM import_sessions WHERE id='i1'"),
            "queued:" + std::to_string(t.clock->now_ms()));
  EXPECT_EQ(t.text("SELECT status FROM import_sessions WHERE id='i2'"), "importing");
  EXPECT_EQ(t.text("SELECT group_concat(status, ',') FROM (SELECT status FROM backup_records ORDER BY id)"),
            "queued,queued,completed");
  // The failed job still asks for attention.
  EXPECT_EQ(run->attention.failed_jobs, 1u);
  EXPECT_EQ(run->status, "attention_required");
  // t.count reads the single integer the query returns; recovered_total is 2 (one import session
  // plus one backup record) and attention_total is 1.
  EXPECT_EQ(t.count("SELECT recovered_total FROM integrity_runs"), 2);
  EXPECT_EQ(t.count("SELECT attention_total FROM integrity_runs"), 1);
}

// A recipient left in sending is marked ambiguous with INTERRUPTED_AMBIGUOUS whether its campaign
// is running (c1) or paused (c2). The pending r3 is left alone. Each recovered recipient also
// counts as ambiguous attention, so both tallies are 2.
TEST(IntegrityRecovery, RecipientsLeftSendingInTwoCampaignsBecomeAmbiguousAndAreCounted) {
  TestApp t;
  t.exec(seed_account_sql() + seed_campaign_sql("c1", "running") + seed_campaign_sql("c2", "paused") +
         seed_recipient_sql("r1", "c1", "sending") + seed_recipient_sql("r2", "c2", "sending", "", "NULL", "+602") +
         seed_recipient_sql("r3", "c1", "pending", "", "NULL", "+603"));
  auto run = run_startup_recovery(*t.state);
  ASSERT_THAT(run, IsOk());
  EXPECT_EQ(run->recovered.campaign_recipients, 2u);
  EXPECT_EQ(run->attention.ambiguous_campaign_recipients, 2u);
  EXPECT_EQ(t.text("SELECT json_extract(recovered_json, '$.campaignRecipients') FROM integrity_runs"), "2");
  EXPECT_EQ(t.text("SELECT group_concat(status || ':' || coalesce(last_error_code, '-'), ',') FROM "
                   "(SELECT * FROM campaign_recipients ORDER BY id)"),
            "ambiguous:INTERRUPTED_AMBIGUOUS,ambiguous:INTERRUPTED_AMBIGUOUS,pending:-");
}

// Attention counts rows already in the tables, not only rows this run changed: r1 was seeded
// ambiguous, so it counts. Two of the three accounts seeded as disconnected or error count, and
// the connected a4 does not. The DTO's member order matches its JSON: ambiguous recipients, failed
// jobs, disconnected accounts.
TEST(IntegrityRecovery, AttentionCountsEverythingInTheTables) {
  TestApp t;
  t.exec(seed_account_sql("a1", "disconnected") + seed_account_sql("a2", "error") +
         seed_account_sql("a3", "error", "9") + seed_account_sql("a4", "connected") +
         seed_campaign_sql("c", "completed", "", "a4") + seed_recipient_sql("r1", "c", "ambiguous") +
         seed_recipient_sql("r2", "c", "sent", "", "NULL", "+60123456780"));
  auto run = run_startup_recovery(*t.state);
  ASSERT_THAT(run, IsOk());
  EXPECT_EQ(run->attention, (RecoveryAttentionDto{1, 0, 2}));
  EXPECT_EQ(run->status, "attention_required");
}

// Each replaced step returns a fixed count, so the totals show which steps ran. Startup uses the
// account (2), campaign-send (3) and all-running-jobs (5) steps and ignores
// recover_interrupted_jobs (7). The manual run takes its durable-jobs count from
// recover_interrupted_jobs, so the trigger decides which job step runs.
TEST(IntegrityRecovery, FeatureStepsCountAndUseTheirTrigger) {
  TestApp t;
  RecoverySteps steps = default_recovery_steps();
  steps.reset_interrupted_account_connections = [](AppState&) -> Result<std::uint64_t> { return 2; };
  steps.recover_interrupted_campaign_sends = [](AppState&) -> Result<std::uint64_t> { return 3; };
  steps.recover_all_running_jobs = [](AppState&) -> Result<std::uint64_t> { return 5; };
  steps.recover_interrupted_jobs = [](AppState&) -> Result<std::uint64_t> { return 7; };
  auto startup = run_startup_recovery(*t.state, steps);
  ASSERT_THAT(startup, IsOk());
  // Member order follows the JSON: accountStates, campaignRecipients, durableJobs, importSessions,
  // backupRecords.
  EXPECT_EQ(startup->recovered, (RecoveryCountsDto{2, 3, 5, 0, 0}));
  auto manual = run_integrity_recovery(*t.state, "manual", std::nullopt, steps);
  ASSERT_THAT(manual, IsOk());
  EXPECT_EQ(manual->recovered.durable_jobs, 7u);
  EXPECT_EQ(manual->trigger, "manual");
}

// A step's error comes back unchanged as the run's result, and no integrity_runs row is written
// for the failed run.
TEST(IntegrityRecovery, FailingStepEndsTheRunWithoutARow) {
  TestApp t;
  RecoverySteps steps = default_recovery_steps();
  steps.recover_interrupted_campaign_sends = [](AppState&) -> Result<std::uint64_t> {
    return fail(AppError::queue("sends unavailable"));
  };
  EXPECT_THAT(run_startup_recovery(*t.state, steps), IsError(ErrorKind::kQueue, "sends unavailable"));
  EXPECT_EQ(t.count("SELECT count(*) FROM integrity_runs"), 0);
}

// Turning foreign keys off lets an app_settings row for a workspace 'gone' be stored, and the
// integrity check then reports it as a violation. The manual run stops with kIntegrityFailed
// before any step runs. So i1 stays importing even though its job is a retry job, and no run row
// is written.
TEST(IntegrityRecovery, ManualRunOnForeignKeyViolationChangesNothing) {
  TestApp t;
  t.exec("PRAGMA foreign_keys=OFF;"
         "INSERT INTO app_settings(workspace_id,key,value_json,updated_at) VALUES('gone','k','{}',1);" +
         seed_import_session_sql("i1", "importing", "j", 5) +
         std::string(kJobColumns) + "('j','local','x','pending','INTERRUPTED_RETRY',1,1);");
  EXPECT_THAT(run_integrity_recovery(*t.state, "manual", std::nullopt),
              IsError(ErrorKind::kIntegrityFailed,
                      "the local database failed its integrity check; no recovery mutation was attempted"));
  EXPECT_EQ(t.text("SELECT status FROM import_sessions"), "importing");
  EXPECT_EQ(t.count("SELECT count(*) FROM integrity_runs"), 0);
}

// With no integrity_runs row at all, loading reports kInternal rather than an empty result.
TEST(LatestIntegrityRun, MissingRunIsInternal) {
  TestApp t;
  EXPECT_THAT(load_latest_integrity_run(*t.state),
              IsError(ErrorKind::kInternal, "startup integrity report is unavailable"));
}

// Rows are inserted by position: after the status come schema version, integrity, foreign-key
// violations, WAL busy, log frames, checkpointed frames, then two totals and the two JSON columns.
// 0001 and 0002 share the newest time, 500, and the greater id 0002 wins. 0003 has the greatest id
// but the older time, 400, so it loses.
TEST(LatestIntegrityRun, NewestWinsAndTiesGoToGreaterId) {
  TestApp t;
  t.exec("INSERT INTO integrity_runs VALUES"
         "('0001','local','startup','healthy',3,'ok',0,0,1,1,0,0,'{}','{}',500),"
         "('0003','local','manual','healthy',3,'ok',0,0,1,1,0,0,'{}','{}',400),"
         "('0002','local','manual','attention_required',4,'ok',0,1,2,3,0,0,"
         "'{\"accountStates\":1,\"campaignRecipients\":2,\"durableJobs\":3,\"importSessions\":4,"
         "\"backupRecords\":5}','{\"other\":1}',500);");
  auto run = load_latest_integrity_run(*t.state);
  ASSERT_THAT(run, IsOk());
  EXPECT_EQ(run->id, "0002");
  // The database status reads "healthy" although the run status is attention_required, so it does
  // not come from the run's status column.
  EXPECT_EQ(run->database, (DatabaseHealth{"healthy", 4, "ok", 0}));
  EXPECT_EQ(run->recovered, (RecoveryCountsDto{1, 2, 3, 4, 5}));
  // Valid JSON of another shape reads as zeros.
  EXPECT_EQ(run->attention, RecoveryAttentionDto{});
  // Checks the full serialised member order, including the nested database, WAL and count objects.
  EXPECT_EQ(to_json_text(*run),
            R"({"id":"0002","trigger":"manual","status":"attention_required","checkedAt":500,)"
            R"("database":{"status":"healthy","schemaVersion":4,"integrity":"ok","foreignKeyViolations":0},)"
            R"("walBusy":1,"walLogFrames":2,"walCheckpointedFrames":3,)"
            R"("recovered":{"accountStates":1,"campaignRecipients":2,"durableJobs":3,"importSessions":4,)"
            R"("backupRecords":5},"attention":{"ambiguousCampaignRecipients":0,"failedJobs":0,)"
            R"("disconnectedAccounts":0}})");
}

}  // namespace
}  // namespace lumapost
