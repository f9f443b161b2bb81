/*
 * Tests one pass of the worker tick, which recovers expired leases and runs its hooks before it
 * claims the next eligible job, runs that job's handler and records the outcome on the job, its
 * attempts and linked records. A fixture shares a fake clock and an in-memory secret store with
 * the app state, registers handlers through a local registry and logs the job ids each handler
 * ran. The tests trace retries with growing backoff, claim order and unclaimable jobs, control
 * requests that override an outcome, a missing handler, campaign failure notices, rescheduled
 * campaigns, passphrase cleanup and worker id validation.
 */
#include "application/background/worker_tick.h"

#include <gtest/gtest.h>

#include "application/background/job_handler_registry.h"
#include "application/background/retry_backoff.h"
#include "application/jobs/backup_passphrase.h"
#include "application/jobs/job_control.h"
#include "application/jobs/job_record.h"
#include "application/jobs/job_schema_fixture.h"
#include "application/jobs/job_test_rows.h"
#include "support/expected_matchers.h"

namespace lumapost {
namespace {

using testing::IsError;
using testing::IsOk;
using testing::IsOkAndHolds;

constexpr char kWorker[] = "desktop-test-worker";
// Start time of the fake clock; started_at and retry due times are measured from it.
constexpr std::int64_t kStart = 1'000'000;

TEST(JobRetryBackoff, GrowsPerAttemptWithAJitterFixedByTheId) {
  struct Case {
    const char* id;
    std::int64_t attempt, expected;
  };
  // The base of 1000 ms doubles per attempt up to a cap: attempt 1 gives 1000, 3 gives 4000, and 9
  // already reaches 256000, so 30 stays there. abc adds a fixed 221 while the empty id adds
  // nothing, and attempts of 0 or below count as 1.
  const Case cases[] = {{"abc", 1, 1221}, {"abc", 2, 2221}, {"abc", 9, 256221}, {"abc", 30, 256221},
                        {"", 3, 4000},    {"", 0, 1000},    {"", -4, 1000}};
  for (const auto& c : cases) EXPECT_EQ(job_retry_backoff_ms(c.id, c.attempt), c.expected) << c.id << c.attempt;
}

class WorkerTick : public ::testing::Test {
 protected:
  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>(kStart);
  // Held by the test as well as the state, so entries() shows which passphrases a tick removed.
  std::shared_ptr<testing::MemorySecureStore> store_ = std::make_shared<testing::MemorySecureStore>();
  std::unique_ptr<AppState> state_ = testing::make_job_test_state(clock_, store_);
  JobHandlerRegistry registry_;
  std::vector<std::string> ran_;

  // Every claimable type runs `handler`, which also logs the job ids it ran.
  void handle_all(std::function<JobOutcome(const JobContext&)> handler) {
    // Six types get the handler; a job of any other type, such as validation below, gets none.
    for (const char* type : {"campaign_send", "contact_import", "data_export", "backup", "restore", "retention"}) {
      registry_.set_handler(type, [this, handler](AppState&, const JobContext& job) {
        ran_.push_back(job.job_id);
        return handler(job);
      });
    }
  }
  Result<TickResult> tick() { return run_worker_tick(*state_, registry_, kWorker); }
  // A missing record yields an empty JobRecord, so the field checks fail instead of aborting the
  // test.
  JobRecord record(const std::string& id) { return load_job_record(*state_, id).value_or(JobRecord{}); }
  std::optional<std::string> attempts(const std::string& id) {
    // Ordered by attempt number so the joined string is stable.
    return testing::text_of(*state_, "SELECT group_concat(attempt_number || ':' || outcome, ',') FROM "
                                     "(SELECT attempt_number, outcome FROM job_attempts WHERE job_id = ?1 "
                                     "ORDER BY attempt_number)", id);
  }
};

TEST_F(WorkerTick, ARetryableFailureRunsEveryAttemptWithGrowingDelaysThenFails) {
  handle_all([](const JobContext&) { return JobOutcome::failed({true, "DISK_BUSY", "The disk was busy."}); });
  // Three attempts: two retries, then a final failure. With kStart 1,000,000 the first retry is
  // due at 1,001,221, and after the clock moves there the second is due at 1,003,442.
  testing::insert_job(*state_, {.id = "abc", .max_attempts = 3});
  for (std::int64_t attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
    const JobRecord r = record("abc");
    EXPECT_EQ(r.status, "pending");
    EXPECT_EQ(r.scheduled_at, clock_->now_ms() + job_retry_backoff_ms("abc", attempt));
    EXPECT_EQ(r.last_error_retryable, true);
    EXPECT_THAT(tick(), IsOkAndHolds(TickResult::kIdle)) << "not due before its retry time";
    // Jump straight to the due time so the next tick claims the job.
    clock_->set(*r.scheduled_at);
  }
  ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  const JobRecord r = record("abc");
  EXPECT_EQ(r.status, "failed");
  EXPECT_EQ(r.completed_at, clock_->now_ms());
  EXPECT_EQ(r.last_error_code, "DISK_BUSY");
  EXPECT_EQ(r.last_error_detail_safe, "The disk was busy.");
  // The last failure is stored as not retryable although the handler said it was, since no
  // attempts remain.
  EXPECT_EQ(r.last_error_retryable, false);
  EXPECT_EQ(r.attempt_count, 3);
  EXPECT_EQ(attempts("abc"), "1:retry_scheduled,2:retry_scheduled,3:failed");
  // started_at keeps the first attempt's time, not a later retry's.
  EXPECT_EQ(r.started_at, kStart);
}

TEST_F(WorkerTick, ClaimsByPriorityThenEarliestScheduleOrCreationAndSkipsUnclaimableJobs) {
  handle_all([](const JobContext&) { return JobOutcome::completed(); });
  // Type validation is never claimed despite the top priority; a claimable type without a handler
  // is claimed and failed instead, as a later test shows.
  testing::insert_job(*state_, {.id = "validation", .job_type = "validation", .priority = 1000});
  // Each of these four is blocked by a future schedule, used-up attempts or a pending request, so
  // priority 900 does not help.
  testing::insert_job(*state_, {.id = "future", .priority = 900, .scheduled_at = kStart + 1});
  testing::insert_job(*state_, {.id = "used-up", .priority = 900, .attempt_count = 3, .max_attempts = 3});
  testing::insert_job(*state_, {.id = "pause-asked", .priority = 900, .pause_requested = true});
  testing::insert_job(*state_, {.id = "cancel-asked", .priority = 900, .cancel_requested = true});
  testing::insert_job(*state_, {.id = "created-1000", .priority = 30, .created_at = 1'000});
  // Among priority 30, the schedule of 500 comes before the creation time 1,000 of the other two,
  // which run in the order listed.
  testing::insert_job(*state_, {.id = "scheduled-500", .priority = 30, .scheduled_at = 500, .created_at = 2'000});
  testing::insert_job(*state_, {.id = "z-same", .priority = 30, .created_at = 1'000});
  testing::insert_job(*state_, {.id = "high", .job_type = "restore", .priority = 100, .created_at = 9'000});
  // Tick until idle; each claimable job runs once because each completes.
  while (true) {
    auto result = tick();
    ASSERT_THAT(result, IsOk());
    if (*result == TickResult::kIdle) break;
  }
  // high runs first on priority 100 despite its late creation.
  EXPECT_EQ(ran_, (std::vector<std::string>{"high", "scheduled-500", "created-1000", "z-same"}));
  for (const char* id : {"validation", "future", "used-up", "pause-asked", "cancel-asked"}) {
    EXPECT_EQ(record(id).status, "pending") << id;
  }
}

TEST_F(WorkerTick, ARequestSetWhileTheHandlerRunsOverridesItsOutcome) {
  // The handlers call job control themselves: this also shows no lock is held while they run.
  registry_.set_handler("campaign_send", [](AppState& state, const JobContext& job) {
    EXPECT_THAT(control_job_record(state, {job.job_id, "cancel"}), IsOk());
    return JobOutcome::completed();
  });
  // The pause request turns the failure into a pause: the new error is dropped, the earlier error
  // code kept and the request flag cleared.
  registry_.set_handler("backup", [](AppState& state, const JobContext& job) {
    EXPECT_THAT(control_job_record(state, {job.job_id, "pause"}), IsOk());
    return JobOutcome::failed({true, "NEW_ERROR", "A new error."});
  });
  testing::insert_job(*state_, {.id = "campaign", .job_type = "campaign_send", .priority = 50});
  testing::insert_job(*state_, {.id = "backup", .last_error_code = "EARLIER_ERROR"});
  testing::exec(*state_, "INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, "
                         "job_id) VALUES ('c1', 'local', 'account-1', 'C', 'running', 1, 1, 'campaign')");
  ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  EXPECT_EQ(record("campaign").status, "cancelled");
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM campaigns WHERE id = ?1", "c1"), "cancelled");
  EXPECT_EQ(attempts("campaign"), "1:cancelled");
  const JobRecord backup = record("backup");
  EXPECT_EQ(backup.status, "paused");
  EXPECT_FALSE(backup.pause_requested);
  EXPECT_EQ(backup.last_error_code, "EARLIER_ERROR");
  EXPECT_EQ(attempts("backup"), "1:paused");
}

TEST_F(WorkerTick, AnUnbuiltHandlerFailsTheJobAtOnceWithoutRetry) {
  // Retention has no handler here, so the job fails on its first attempt even with three allowed.
  testing::insert_job(*state_, {.id = "job", .job_type = "retention", .max_attempts = 3});
  ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  const JobRecord r = record("job");
  EXPECT_EQ(r.status, "failed");
  EXPECT_EQ(r.last_error_code, kJobHandlerUnavailableCode);
  EXPECT_EQ(r.last_error_detail_safe, kJobHandlerUnavailableDetail);
  EXPECT_EQ(attempts("job"), "1:failed");
}

TEST_F(WorkerTick, RecordStatusesFollowTheJobInTheirOwnVocabulary) {
  handle_all([](const JobContext& job) {
    // Restore pauses; both backups fail with a retryable error.
    return job.job_id == "restore" ? JobOutcome::paused() : JobOutcome::failed({true, "IO", "I/O failed."});
  });
  testing::insert_job(*state_, {.id = "backup"});
  testing::insert_job(*state_, {.id = "backup-done"});
  // Priority 100 makes restore the first claim, with one allowed attempt.
  testing::insert_job(*state_, {.id = "restore", .job_type = "restore", .priority = 100, .max_attempts = 1});
  testing::insert_backup_and_restore_records(*state_);
  for (int i = 0; i < 3; ++i) ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  // Each record table uses its own status words: a paused restore reads queued, a retrying backup
  // reads pending, and the record of backup-done reads completed although its job failed too.
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM restore_records WHERE job_id = ?1", "restore"), "queued");
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM backup_records WHERE job_id = ?1", "backup"), "pending");
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM backup_records WHERE job_id = ?1", "backup-done"),
            "completed");
}

TEST_F(WorkerTick, AFinalCampaignFailureFailsTheCampaignAndRecordsOneNoticeUnlessCancelled) {
  // A non-retryable failure is final on the first attempt, so each campaign job ends its campaign
  // at once.
  handle_all([](const JobContext&) { return JobOutcome::failed({false, "CAMPAIGN_NOT_FOUND", "Gone."}); });
  std::vector<std::string> notices;
  int deliveries = 0;
  // Builds a notice whose id names the campaign, so the delivery hook can match it.
  registry_.hooks.record_campaign_failed_notification = [&](db::Connection&, const std::string& campaign,
                                                            std::int64_t) -> Result<std::optional<AppNotification>> {
    notices.push_back(campaign);
    AppNotification notice;
    notice.id = "n-" + campaign;
    return notice;
  };
  // Each delivery must carry exactly the one notice just recorded.
  registry_.hooks.deliver_campaign_notifications = [&](AppState&, std::span<const AppNotification> delivered) {
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered.front().id, "n-" + notices.back());
    ++deliveries;
  };
  testing::insert_job(*state_, {.id = "j1", .job_type = "campaign_send", .created_at = 1});
  testing::insert_job(*state_, {.id = "j2", .job_type = "campaign_send", .created_at = 2});
  // c1 is running and must fail with a notice; c2 is already cancelled, keeps that status and gets
  // none.
  testing::exec(*state_, "INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, "
                         "job_id) VALUES ('c1', 'local', 'account-1', 'C', 'running', 1, 1, 'j1'),"
                         "('c2', 'local', 'account-1', 'C', 'cancelled', 1, 1, 'j2')");
  ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM campaigns WHERE id = ?1", "c1"), "failed");
  EXPECT_EQ(testing::text_of(*state_, "SELECT status FROM campaigns WHERE id = ?1", "c2"), "cancelled");
  EXPECT_EQ(notices, (std::vector<std::string>{"c1"}));
  EXPECT_EQ(deliveries, 1);
}

TEST_F(WorkerTick, ARescheduledCampaignRunStartsOverWithFiveMoreAttempts) {
  // The handler asks to run again one day after kStart.
  handle_all([](const JobContext&) { return JobOutcome::rescheduled(kStart + 86'400'000); });
  // Two of five attempts are used and progress stands at 2 of 2 before the run.
  testing::insert_job(*state_, {.id = "job", .job_type = "campaign_send", .attempt_count = 2, .max_attempts = 5,
                                .progress_current = 2, .progress_total = 2});
  testing::exec(*state_, "INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, "
                         "job_id) VALUES ('c1', 'local', 'account-1', 'C', 'running', 1, 1, 'job');");
  for (const char* n : {"1", "2", "3"}) {
    // Three pending recipients, which become the new progress total.
    testing::exec(*state_, testing::seed_recipient_sql(std::string("r") + n, "c1", "pending", "", "NULL",
                                                       std::string("+6012345678") + n)
                               .c_str());
  }
  ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  const JobRecord r = record("job");
  EXPECT_EQ(r.status, "pending");
  EXPECT_EQ(r.scheduled_at, kStart + 86'400'000);
  // This run is attempt 3, and five more on top gives 3 + 5 = 8.
  EXPECT_EQ(r.max_attempts, 8);
  EXPECT_EQ(r.progress_current, 0);
  EXPECT_EQ(r.progress_total, 3);
  // started_at is cleared so the next run counts as a fresh start.
  EXPECT_EQ(r.started_at, std::nullopt);
  // The rescheduled run is itself recorded as completed attempt 3.
  EXPECT_EQ(attempts("job"), "3:completed");
}

TEST_F(WorkerTick, ACompletedEncryptedBackupForgetsItsPassphraseButARetriedOneKeepsIt) {
  handle_all([](const JobContext& job) {
    return job.job_id == "done" ? JobOutcome::completed() : JobOutcome::failed({true, "IO", "I/O failed."});
  });
  // Both payloads mark an encrypted backup with a record id, under which the passphrase is stored.
  testing::insert_job(*state_, {.id = "done", .payload_json = R"({"recordId":"r1","encrypted":true})"});
  testing::insert_job(*state_, {.id = "retry", .payload_json = R"({"recordId":"r2","encrypted":true})"});
  ASSERT_TRUE(store_->set_secret(backup_passphrase_entry_name("r1"), "one").has_value());
  ASSERT_TRUE(store_->set_secret(backup_passphrase_entry_name("r2"), "two").has_value());
  ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  // Only r2's passphrase remains: completion removed r1's, while the retried failure kept r2's for
  // the next attempt.
  EXPECT_EQ(store_->entries(), (std::map<std::string, std::string>{{backup_passphrase_entry_name("r2"), "two"}}));
}

TEST_F(WorkerTick, RefusesABlankOrOverlongWorkerIdAndAFailingHookStopsTheClaim) {
  testing::insert_job(*state_, {.id = "job"});
  // A whitespace-only id and a 101-character id are both refused before anything runs.
  for (const std::string& id : {std::string(" \t"), std::string(101, 'w')}) {
    EXPECT_THAT(run_worker_tick(*state_, registry_, id), IsError(ErrorKind::kValidation, "invalid queue worker id"));
  }
  // With both hooks failing, the tick returns the occasions error and leaves the job pending.
  registry_.hooks.scan_scheduled_campaign_reminders = [](AppState&, std::int64_t) -> Status {
    return fail(AppError::internal("reminders down"));
  };
  registry_.hooks.run_due_occasions = [](AppState&, std::int64_t) -> Status {
    return fail(AppError::internal("occasions down"));
  };
  EXPECT_THAT(tick(), IsError(ErrorKind::kInternal, "occasions down"));
  EXPECT_EQ(record("job").status, "pending");
  // Clearing only the occasions hook lets the job run, so the reminders failure does not stop the
  // claim.
  registry_.hooks.run_due_occasions = nullptr;
  EXPECT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
}

TEST_F(WorkerTick, ATickRecoversExpiredLeasesBeforeItClaims) {
  handle_all([](const JobContext&) { return JobOutcome::completed(); });
  // A lease ending exactly at the current time counts as expired.
  testing::insert_job(*state_, {.id = "stale", .status = "running", .attempt_count = 1, .lease_owner = "desktop-old",
                                .lease_until = kStart});
  ASSERT_THAT(tick(), IsOkAndHolds(TickResult::kJobRan));
  EXPECT_EQ(record("stale").status, "completed");
  // The recovered attempt counts, so the new run is attempt 2.
  EXPECT_EQ(record("stale").attempt_count, 2);
}

}  // namespace
}  // namespace lumapost
