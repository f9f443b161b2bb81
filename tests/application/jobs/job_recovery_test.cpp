/*
 * Checks crash recovery of running jobs on a migrated in-memory database, with a fake clock at
 * kNow and a memory secure store. Each test seeds running rows through insert_running, which also
 * opens a job_attempts row. It then calls recover_interrupted_jobs, recover_all_running_jobs or
 * recover_orphaned_jobs and reads the result back with load_job_record or direct SQL. The cases
 * cover which leases count as expired, retrying versus failing for good by attempts left, and
 * pause and cancel requests. They also cover the campaign, import and restore rows tied to a job,
 * campaign failure notices, backup passphrases, sparing a live worker's jobs, and undoing a whole
 * pass when one step fails.
 */
#include "application/jobs/job_recovery.h"

#include <gtest/gtest.h>

#include "application/jobs/backup_passphrase.h"
#include "application/jobs/job_control.h"
#include "application/jobs/job_record.h"
#include "application/jobs/job_schema_fixture.h"
#include "application/jobs/job_test_rows.h"
#include "support/expected_matchers.h"

namespace lumapost {
namespace {

using testing::IsOk;
using testing::IsOkAndHolds;

// Recovery time used by the tests. A lease ending at or before it counts as expired, and its value
// 100000 appears in the expected completed_at text.
constexpr std::int64_t kNow = 100'000;

class JobRecovery : public ::testing::Test {
 protected:
  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>(kNow);
  // Kept by the fixture as well as the state, so the passphrase test can seed a secret and then
  // inspect what recovery removed.
  std::shared_ptr<testing::MemorySecureStore> store_ = std::make_shared<testing::MemorySecureStore>();
  // Declared last so clock_ and store_ are already built when the state takes them.
  std::unique_ptr<AppState> state_ = testing::make_job_test_state(clock_, store_);

  // Seeds a running job with scheduled_at 7, an owner, and an open attempt numbered by attempts. A
  // nullopt lease is first inserted as 1 and only then cleared, since the row must carry a lease
  // when it is inserted.
  void insert_running(const std::string& id, std::optional<std::int64_t> lease_until, std::int64_t attempts = 1,
                      std::int64_t max = 3, const std::string& type = "backup", const std::string& owner = "w1") {
    testing::insert_job(*state_, {.id = id, .job_type = type, .status = "running", .attempt_count = attempts,
                                  .max_attempts = max, .scheduled_at = 7, .lease_owner = owner,
                                  .lease_until = lease_until.value_or(1)});
    if (!lease_until) {
      // The schema refuses a running row without a lease; recovery must still handle one left by
      // an older version, so drop the guard for this row only.
      testing::exec(*state_, "DROP TRIGGER jobs_running_lease_update_guard");
      // Locked only after insert_job and exec have released their own locks. This lock ends with
      // the block, before the attempt insert below locks again.
      auto db = state_->db->lock();
      auto clear = db->prepare("UPDATE jobs SET lease_until = NULL WHERE id = ?");
      ASSERT_TRUE(clear.has_value());
      ASSERT_TRUE(clear->bind(1, id).run().has_value());
    }
    auto db = state_->db->lock();
    auto attempt = db->prepare("INSERT INTO job_attempts (id, job_id, attempt_number, started_at) VALUES (?, ?, ?, 1)");
    ASSERT_TRUE(attempt.has_value());
    // The attempt has only started_at set, leaving it open for recovery to close as interrupted.
    ASSERT_TRUE(attempt->bind(1, "a-" + id).bind(2, id).bind(3, attempts).run().has_value());
  }
  // Returns a default JobRecord after recording a failure, so a missing job shows up as mismatched
  // fields rather than an exception.
  JobRecord record(const std::string& id) {
    auto r = load_job_record(*state_, id);
    EXPECT_THAT(r, IsOk());
    return r.value_or(JobRecord{});
  }
};

// The lease ending exactly at kNow and the unset lease are both taken, but kNow + 1 is not, giving
// a count of 2. The pending row with a past lease is untouched: its updated_at stays at the seeded
// 1000.
TEST_F(JobRecovery, TakesLeasesEndingAtNowOrUnsetButNotOneMillisecondLater) {
  insert_running("at-now", kNow);
  insert_running("later", kNow + 1);
  insert_running("no-lease", std::nullopt);
  testing::insert_job(*state_, {.id = "pending", .lease_until = 1});
  EXPECT_THAT(recover_interrupted_jobs(*state_, kNow, false), IsOkAndHolds(2));
  EXPECT_EQ(record("at-now").status, "pending");
  EXPECT_EQ(record("no-lease").status, "pending");
  EXPECT_EQ(record("later").status, "running");
  EXPECT_EQ(record("pending").updated_at, 1'000);
}

TEST_F(JobRecovery, AJobWithAttemptsLeftReturnsToPendingAndItsOpenAttemptIsInterrupted) {
  insert_running("job", 5);
  // An earlier attempt that is already closed must keep its outcome; only the open attempt is
  // rewritten.
  testing::exec(*state_, "INSERT INTO job_attempts (id, job_id, attempt_number, started_at, completed_at, outcome) "
                         "VALUES ('old', 'job', 0, 1, 2, 'retry_scheduled')");
  ASSERT_THAT(recover_interrupted_jobs(*state_, kNow, false), IsOkAndHolds(1));
  const JobRecord r = record("job");
  EXPECT_EQ(r.status, "pending");
  // scheduled_at moves from the seeded 7 to the recovery time.
  EXPECT_EQ(r.scheduled_at, kNow);
  EXPECT_EQ(r.completed_at, std::nullopt);
  EXPECT_EQ(r.last_error_code, "INTERRUPTED_RETRY");
  EXPECT_EQ(r.last_error_detail_safe, "The interrupted job was recovered and will resume from its checkpoint.");
  EXPECT_EQ(r.last_error_retryable, true);
  // Recovery does not use up an attempt: attempt_count stays at 1 of 3.
  EXPECT_EQ(r.attempt_count, 1);
  EXPECT_EQ(testing::int_of(*state_, "SELECT last_heartbeat_at FROM jobs WHERE id = ?1", "job"), kNow);
  EXPECT_EQ(testing::text_of(*state_, "SELECT lease_owner FROM jobs WHERE id = ?1", "job"), std::nullopt);
  // The open attempt gets outcome interrupted, retryable 1 and completed_at kNow, all read back as
  // one concatenated string.
  EXPECT_EQ(testing::text_of(*state_, "SELECT outcome || ':' || error_code || ':' || retryable || ':' || completed_at "
                                      "FROM job_attempts WHERE id = ?1",
                             "a-job"),
            "interrupted:INTERRUPTED_RETRY:1:100000");
  EXPECT_EQ(testing::text_of(*state_, "SELECT outcome FROM job_attempts WHERE id = ?1", "old"), "retry_scheduled");
}

TEST_F(JobRecovery, AJobWithoutAttemptsLeftFailsAndKeepsItsSchedule) {
  // Attempt count 3 of max 3 leaves no retry, so the job fails instead of returning to pending.
  insert_running("job", 5, 3, 3);
  ASSERT_THAT(recover_interrupted_jobs(*state_, kNow, false), IsOkAndHolds(1));
  const JobRecord r = record("job");
  EXPECT_EQ(r.status, "failed");
  EXPECT_EQ(r.completed_at, kNow);
  // Unlike a retried job, a failed job keeps scheduled_at 7 and gains completed_at kNow.
  EXPECT_EQ(r.scheduled_at, 7);
  EXPECT_EQ(r.last_error_code, "INTERRUPTED_AMBIGUOUS");
  EXPECT_EQ(r.last_error_retryable, false);
  EXPECT_EQ(testing::text_of(*state_, "SELECT outcome || ':' || retryable FROM job_attempts WHERE id = ?1", "a-job"),
            "interrupted:0");
}

// The lease a minute past kNow is still taken, paused and completed jobs are left alone, and a
// second call finds nothing running and returns 0.
TEST_F(JobRecovery, ForceTakesEveryRunningJobAndNothingElse) {
  insert_running("far", kNow + 60'000);
  testing::insert_job(*state_, {.id = "paused", .status = "paused"});
  testing::insert_job(*state_, {.id = "done", .status = "completed"});
  EXPECT_THAT(recover_all_running_jobs(*state_), IsOkAndHolds(1));
  EXPECT_EQ(record("far").status, "pending");
  EXPECT_EQ(record("paused").updated_at, 1'000);
  EXPECT_THAT(recover_all_running_jobs(*state_), IsOkAndHolds(0));
}

// A pause request turns the job into paused and clears the flag. A cancel request keeps its flag
// while the job goes back to pending, and both count toward the 2.
TEST_F(JobRecovery, APauseRequestedJobBecomesPausedSoItCanBeResumedAndACancelRequestStays) {
  insert_running("pause", 5);
  insert_running("cancel", 5);
  testing::exec(*state_, "UPDATE jobs SET pause_requested = 1 WHERE id = 'pause';"
                         "UPDATE jobs SET cancel_requested = 1 WHERE id = 'cancel'");
  ASSERT_THAT(recover_interrupted_jobs(*state_, kNow, false), IsOkAndHolds(2));
  EXPECT_EQ(record("pause").status, "paused");
  EXPECT_FALSE(record("pause").pause_requested);
  EXPECT_EQ(record("cancel").status, "pending");
  EXPECT_TRUE(record("cancel").cancel_requested);
}

// Three jobs have no attempts left (campaign 5/5, import 3/3, restore-fail 1/1), while
// restore-retry has 1 of 2 and goes back to pending. The count of 4 therefore includes both
// retried and failed jobs.
TEST_F(JobRecovery, AJobFailedForGoodFailsItsCampaignAndImportSessionAndRecordStatusesFollow) {
  insert_running("campaign", 5, 5, 5, "campaign_send");
  insert_running("import", 5, 3, 3, "contact_import");
  insert_running("restore-fail", 5, 1, 1, "restore");
  insert_running("restore-retry", 5, 1, 2, "restore");
  testing::exec(*state_,
                "INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id) "
                "VALUES ('c1', 'local', 'account-1', 'C', 'running', 1, 1, 'campaign');"
                "INSERT INTO import_sessions (id, workspace_id, source_type, status, created_at, job_id) "
                "VALUES ('s1', 'local', 'csv', 'importing', 1, 'import');"
                "INSERT INTO restore_records (id, workspace_id, job_id, archive_path, staging_path, format_version, "
                "source_schema_version, status, manifest_json, created_at) VALUES "
                "('r1', 'local', 'restore-fail', 'a', 's', 1, 1, 'restoring', '{}', 1),"
                "('r2', 'local', 'restore-retry', 'a', 's', 1, 1, 'restoring', '{}', 1)");
  ASSERT_THAT(recover_interrupted_jobs(*state_, kNow, false), IsOkAndHolds(4));
  EXPECT_EQ(testing::text_of(*state_, "SELECT status || ':' || completed_at FROM campaigns WHERE job_id = ?1",
                             "campaign"),
            "failed:100000");
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM import_sessions WHERE job_id = ?1", "import"), "failed");
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM restore_records WHERE job_id = ?1", "restore-fail"),
            "failed");
  // The restore record of the retried job is set back to queued rather than failed.
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM restore_records WHERE job_id = ?1", "restore-retry"),
            "queued");
}

TEST_F(JobRecovery, ACampaignFailedByRecoveryIsNotifiedOnceAndARetryMakesItUnfinished) {
  insert_running("campaign", 5, 5, 5, "campaign_send");
  testing::exec(*state_,
                "INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id) "
                "VALUES ('c1', 'local', 'account-1', 'Spring', 'running', 1, 1, 'campaign')");
  ASSERT_THAT(recover_interrupted_jobs(*state_, kNow, false), IsOkAndHolds(1));
  // One campaign_failed notice is stored, naming the campaign, run 1 and the recovery time.
  EXPECT_EQ(testing::text_of(*state_, "SELECT group_concat(event_type || ':' || campaign_name || ':' || "
                                      "campaign_run_number || ':' || occurred_at) FROM app_notifications "
                                      "WHERE campaign_id = ?1", "c1"),
            "campaign_failed:Spring:1:100000");

  // A retry through control_job_record reopens the campaign: status running and completed_at
  // cleared.
  ASSERT_THAT(control_job_record(*state_, {"campaign", "retry"}), IsOk());
  EXPECT_EQ(testing::text_of(*state_, "SELECT status || ':' || coalesce(completed_at, '-') FROM campaigns "
                                      "WHERE id = ?1", "c1"),
            "running:-");
  // The retried job is interrupted again with its three new attempts used: no second notice of the run.
  testing::exec(*state_, "UPDATE jobs SET status = 'running', attempt_count = max_attempts, lease_owner = 'w1', "
                         "lease_until = 5");
  ASSERT_THAT(recover_interrupted_jobs(*state_, kNow, false), IsOkAndHolds(1));
  // The cross join counts every notification row, so 1 means the second failure added none even
  // though the campaign became failed again.
  EXPECT_EQ(testing::text_of(*state_, "SELECT status || ':' || count(*) FROM campaigns, app_notifications "
                                      "WHERE campaigns.id = ?1", "c1"),
            "failed:1");
}

TEST_F(JobRecovery, ABackupFailedForGoodForgetsItsPassphrase) {
  insert_running("job", 5, 3, 3);
  // The payload marks the backup as encrypted and names record r1, whose passphrase entry is
  // seeded next.
  testing::exec(*state_, R"(UPDATE jobs SET payload_json = '{"recordId":"r1","encrypted":true}')");
  ASSERT_TRUE(store_->set_secret(backup_passphrase_entry_name("r1"), "secret").has_value());
  ASSERT_THAT(recover_interrupted_jobs(*state_, kNow, false), IsOkAndHolds(1));
  // Failing the backup for good deletes that record's passphrase entry from the store.
  EXPECT_TRUE(store_->entries().empty());
}

TEST_F(JobRecovery, OrphanRecoverySparesTheLiveWorkersJobsEvenWithAnExpiredLease) {
  insert_running("live", 5, 1, 3, "backup", "desktop-live");
  insert_running("live-unexpired", kNow + 5, 1, 3, "backup", "desktop-live");
  insert_running("dead", 5, 1, 3, "backup", "desktop-dead");
  // Only desktop-dead's expired job is taken. Jobs owned by the named live worker stay running
  // whether or not their lease has passed.
  EXPECT_THAT(recover_orphaned_jobs(*state_, kNow, "desktop-live"), IsOkAndHolds(1));
  EXPECT_EQ(record("dead").status, "pending");
  EXPECT_EQ(record("live").status, "running");
  EXPECT_EQ(record("live-unexpired").status, "running");
}

TEST_F(JobRecovery, AFailingStepChangesNoJob) {
  insert_running("a", 5);
  insert_running("b", 5);
  // Dropping job_attempts makes recovery fail partway through. Job a still reading running shows
  // that nothing from the pass was kept.
  testing::exec(*state_, "DROP TABLE job_attempts");
  EXPECT_THAT(recover_interrupted_jobs(*state_, kNow, false), testing::IsErrorKind(ErrorKind::kDatabase));
  EXPECT_EQ(record("a").status, "running");
}

}  // namespace
}  // namespace lumapost
