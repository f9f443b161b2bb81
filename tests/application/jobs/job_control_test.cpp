/*
 * Checks control_job_record, which applies pause, resume, cancel or retry to a job row. Each test
 * seeds jobs through testing::insert_job on a state with a fake clock and an in-memory secret
 * store. It then checks the returned record, the job row, the import session, campaign or
 * portability record tied to the job, the audit events and the stored backup passphrases.
 * Validation comes before any database access, refusals write no audit, and a failed audit write
 * leaves the job unchanged.
 */
#include "application/jobs/job_control.h"

#include <gtest/gtest.h>

#include "application/jobs/backup_passphrase.h"
#include "application/jobs/job_schema_fixture.h"
#include "application/jobs/job_test_rows.h"
#include "support/expected_matchers.h"

namespace lumapost {
namespace {

using testing::IsError;
using testing::IsErrorKind;
using testing::IsOk;

// Counts audit events of any type for one entity, to see whether an action was audited.
constexpr char kAuditCountSql[] = "SELECT count(*) FROM audit_events WHERE entity_id = ?1";
constexpr char kStatusSql[] = "SELECT status FROM jobs WHERE id = ?1";

class JobControl : public ::testing::Test {
 protected:
  // Every time asserted below comes from this clock, which starts at 50,000 and is later moved to
  // 60,000.
  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>(50'000);
  std::shared_ptr<testing::MemorySecureStore> store_ = std::make_shared<testing::MemorySecureStore>();
  std::unique_ptr<AppState> state_ = testing::make_job_test_state(clock_, store_);

  // Passes the id and action unchanged, so the tests can show that neither is trimmed.
  Result<JobRecord> control(const std::string& id, const std::string& action) {
    return control_job_record(*state_, {id, action});
  }
  // A job held under a lease; in these tests, pause and cancel only set a flag on it.
  void insert_running(const std::string& id, const std::string& type) {
    testing::insert_job(*state_, {.id = id, .job_type = type, .status = "running", .attempt_count = 1,
                                  .lease_owner = "desktop-w", .lease_until = 99'000});
  }
};

TEST_F(JobControl, RetryRaisesTheAttemptLimitByAtMostThree) {
  struct Case {
    std::int64_t attempts, max, expected;
  };
  // Each case gives attempts, the old limit and the new one: 3/3 gives 6 and 5/5 gives 8, while
  // 1/1 gives 2 and 1/3 gives 4. The limit rises by three at most, and by less when fewer attempts
  // were used.
  const Case cases[] = {{3, 3, 6}, {1, 1, 2}, {5, 5, 8}, {1, 3, 4}};
  for (const auto& c : cases) {
    const std::string id = "job-" + std::to_string(c.attempts) + "-" + std::to_string(c.max);
    testing::insert_job(*state_, {.id = id, .status = "failed", .attempt_count = c.attempts, .max_attempts = c.max,
                                  .progress_current = 4, .last_error_code = "BOOM"});
    // Gives the current failed job a checkpoint of sequence 2; jobs from earlier cases are pending
    // by then and are skipped.
    testing::exec(*state_, "INSERT INTO job_checkpoints (id, job_id, sequence, checkpoint_json, created_at) "
                           "SELECT 'cp-' || id, id, 2, '{}', 1 FROM jobs WHERE status = 'failed'");
    auto record = control(id, "retry");
    ASSERT_THAT(record, IsOk());
    EXPECT_EQ(retried_max_attempts(c.attempts, c.max), c.expected);
    EXPECT_EQ(record->max_attempts, c.expected) << c.attempts << "/" << c.max;
    EXPECT_EQ(record->status, "pending");
    // Retry keeps the attempt count, progress and checkpoint, clears the error and reschedules the
    // job at the clock's current time.
    EXPECT_EQ(record->attempt_count, c.attempts);
    EXPECT_EQ(record->progress_current, 4);
    EXPECT_EQ(record->checkpoint_sequence, 2);
    EXPECT_EQ(record->last_error_code, std::nullopt);
    EXPECT_EQ(record->scheduled_at, 50'000);
    EXPECT_EQ(record->started_at, std::nullopt);
    // Clears the checkpoint so that the next case starts with none.
    testing::exec(*state_, "DELETE FROM job_checkpoints");
  }
}

TEST_F(JobControl, RejectsBlankIdAndUnsupportedActionsBeforeTouchingTheDatabase) {
  testing::exec(*state_, "DROP TABLE audit_events");  // any database access would now fail differently
  EXPECT_THAT(control("  \t", "pause"), IsError(ErrorKind::kValidation, "job id is required"));
  // Actions are matched exactly, so case and surrounding blanks both matter.
  for (const char* action : {"Pause", " pause", "pause ", "", "stop"}) {
    EXPECT_THAT(control("job", action), IsError(ErrorKind::kValidation, "unsupported job action")) << action;
  }
}

TEST_F(JobControl, RefusesActionsFromWrongStatesWithoutWritingAnAudit) {
  struct Case {
    const char* status;
    const char* action;
  };
  // Each pair is a status from which the action is refused, such as retry of a pending job or
  // pause of a failed one.
  const Case cases[] = {{"running", "resume"}, {"completed", "retry"}, {"cancelled", "retry"},
                        {"completed", "cancel"}, {"pending", "resume"}, {"paused", "pause"},
                        {"failed", "pause"},      {"pending", "retry"}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "job-" + std::to_string(++n);
    testing::insert_job(*state_, {.id = id, .status = c.status, .lease_owner = "w", .lease_until = 1});
    EXPECT_THAT(control(id, c.action),
                IsError(ErrorKind::kConflict, "the job cannot perform that action from its current state"))
        << c.status << " " << c.action;
    EXPECT_EQ(testing::int_of(*state_, kAuditCountSql, id), 0);
  }
  // Ids are looked up as given, so a leading blank finds no job.
  EXPECT_THAT(control(" job-1", "cancel"), IsErrorKind(ErrorKind::kNotFound));
}

TEST_F(JobControl, PauseOfRunningJobLeavesARequestAndMirrorsTheCampaignAtOnce) {
  insert_running("job", "campaign_send");
  testing::exec(*state_, "INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, "
                         "job_id) VALUES ('c1', 'local', 'account-1', 'C', 'running', 1, 1, 'job')");
  // A second pause of the same running job is accepted and audited again, which gives two events.
  ASSERT_THAT(control("job", "pause"), IsOk());
  auto record = control("job", "pause");
  ASSERT_THAT(record, IsOk());
  EXPECT_EQ(record->status, "running");
  EXPECT_TRUE(record->pause_requested);
  // The campaign is paused at once, although the job itself is still running.
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM campaigns WHERE job_id = ?1", "job"), "paused");
  EXPECT_EQ(testing::int_of(*state_, "SELECT count(*) FROM audit_events WHERE entity_id = ?1 AND "
                                     "event_type = 'job.pause' AND entity_type = 'job' AND actor_type = 'local_user'",
                            "job"),
            2);
}

TEST_F(JobControl, PauseResumeAndCancelOfIdleJobsChangeAtOnceAndMirrorTheImportSession) {
  testing::insert_job(*state_, {.id = "job", .job_type = "contact_import"});
  testing::exec(*state_, "INSERT INTO import_sessions (id, workspace_id, source_type, status, created_at, job_id) "
                         "VALUES ('s1', 'local', 'csv', 'queued', 1, 'job')");
  constexpr char kSessionSql[] = "SELECT status FROM import_sessions WHERE job_id = ?1";
  auto paused = control("job", "pause");
  ASSERT_THAT(paused, IsOk());
  EXPECT_EQ(paused->status, "paused");
  EXPECT_EQ(testing::text_of(*state_, kSessionSql, "job"), "paused");
  // Moves the clock so that the resume and cancel times differ from the start time.
  clock_->set(60'000);
  auto resumed = control("job", "resume");
  ASSERT_THAT(resumed, IsOk());
  EXPECT_EQ(resumed->status, "pending");
  // Resume makes the idle paused job pending and due at once, and the session goes back to queued.
  EXPECT_EQ(resumed->scheduled_at, 60'000);
  EXPECT_EQ(testing::text_of(*state_, kSessionSql, "job"), "queued");
  auto cancelled = control("job", "cancel");
  ASSERT_THAT(cancelled, IsOk());
  EXPECT_EQ(cancelled->status, "cancelled");
  // Cancel ends the idle job at once and stamps both the job and its session with the clock's
  // time.
  EXPECT_EQ(cancelled->completed_at, 60'000);
  EXPECT_EQ(testing::text_of(*state_, kSessionSql, "job"), "cancelled");
  EXPECT_EQ(testing::int_of(*state_, "SELECT completed_at FROM import_sessions WHERE job_id = ?1", "job"), 60'000);
  EXPECT_EQ(testing::int_of(*state_, kAuditCountSql, "job"), 3);
}

TEST_F(JobControl, AFailedAuditWriteLeavesTheJobUnchanged) {
  testing::insert_job(*state_, {.id = "job"});
  testing::exec(*state_, "DROP TABLE audit_events");
  // With the audit table gone the action fails with a database error, and the job is still
  // pending, so the status change did not outlive the failed audit.
  EXPECT_THAT(control("job", "pause"), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_EQ(testing::text_of(*state_, kStatusSql, "job"), "pending");
}

// A cancelled idle portability job never reaches the worker again, so its record must follow.
TEST_F(JobControl, CancelOfIdlePortabilityJobsMirrorsIntoTheirRecordsButNeverOverACompletedOne) {
  testing::insert_job(*state_, {.id = "export", .job_type = "data_export"});
  testing::insert_job(*state_, {.id = "backup", .job_type = "backup", .status = "paused"});
  testing::insert_job(*state_, {.id = "restore", .job_type = "restore"});
  testing::insert_job(*state_, {.id = "backup-done", .job_type = "backup"});
  testing::exec(*state_,
                "INSERT INTO export_jobs (id, job_id, export_type, created_at) VALUES ('x', 'export', 'csv', 1)");
  testing::insert_backup_and_restore_records(*state_);
  // The backup-done job is idle, yet its already completed record must not be overwritten.
  for (const char* id : {"export", "backup", "restore", "backup-done"}) ASSERT_THAT(control(id, "cancel"), IsOk());
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM export_jobs WHERE job_id = ?1", "export"), "cancelled");
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM backup_records WHERE job_id = ?1", "backup"), "cancelled");
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM restore_records WHERE job_id = ?1", "restore"),
            "cancelled");
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM backup_records WHERE job_id = ?1", "backup-done"),
            "completed");
}

TEST_F(JobControl, CancelOfAnEncryptedBackupForgetsItsPassphraseAlsoWhenOnlyRequested) {
  insert_running("running", "backup");
  // The second job is idle, and its payload names record r2 as encrypted.
  testing::insert_job(*state_, {.id = "pending", .payload_json = R"({"recordId":"r2","encrypted":true})"});
  testing::exec(*state_, R"(UPDATE jobs SET payload_json = '{"recordId":"r1","encrypted":true}' WHERE id = 'running')");
  ASSERT_TRUE(store_->set_secret(backup_passphrase_entry_name("r1"), "secret one").has_value());
  ASSERT_TRUE(store_->set_secret(backup_passphrase_entry_name("r2"), "secret two").has_value());
  // An entry that belongs to neither cancelled job and must survive.
  ASSERT_TRUE(store_->set_secret("backup-passphrase-other", "kept").has_value());
  auto requested = control("running", "cancel");
  ASSERT_THAT(requested, IsOk());
  // The running job is only flagged for cancellation, yet its passphrase is removed along with the
  // idle job's.
  EXPECT_TRUE(requested->cancel_requested);
  ASSERT_THAT(control("pending", "cancel"), IsOk());
  EXPECT_EQ(store_->entries(), (std::map<std::string, std::string>{{"backup-passphrase-other", "kept"}}));
}

}  // namespace
}  // namespace lumapost
