/*
 * Drives the background queue worker thread and the job claim, release and recovery calls around
 * it on a shared job database. A Gate handler blocks a backup job mid-run so tests can inspect the
 * database, signal a stop or break the outcome write while the worker holds the job. The tests
 * cover claiming a job inserted while idle, finishing but not claiming after a stop, returning a
 * held job to pending at shutdown, releasing only one worker's jobs, and joining once under
 * concurrent stops. A forked child killed while it holds a job shows that recovery at the next
 * start returns the job to pending.
 */
#include "application/background/queue_worker.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <future>

#include "application/background/job_claim.h"
#include "application/background/job_handler_registry.h"
#include "application/jobs/job_list.h"
#include "application/jobs/job_recovery.h"
#include "application/jobs/job_schema_fixture.h"
#include "application/jobs/job_test_rows.h"
#include "support/expected_matchers.h"

namespace lumapost {
namespace {

using testing::IsOk;
using testing::IsOkAndHolds;

constexpr char kStatusSql[] = "SELECT status FROM jobs WHERE id = ?1";
// group_concat over no rows yields NULL, which reads back as nullopt for a job with no attempts.
constexpr char kAttemptsSql[] =
    "SELECT group_concat(attempt_number || ':' || outcome, ',') FROM job_attempts WHERE job_id = ?1";

// A handler that signals when it starts and returns only once the test lets it.
class Gate {
 public:
  // Marks entry and wakes any waiter before blocking; released_ is never reset, so once release
  // runs every later entry returns at once, each reporting completion.
  JobOutcome enter_and_wait() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return released_; });
    return JobOutcome::completed();
  }
  bool wait_entered() {  // bounded so a broken worker fails the test instead of hanging it
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [this] { return entered_; });
  }
  // Sets the flag under the lock so a handler about to wait cannot miss the wakeup.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool entered_ = false;
  bool released_ = false;
};

class QueueWorker : public ::testing::Test {
 protected:
  // The fake clock starts at 5,000,000 ms and is shared with the state, so clock_->now_ms()
  // matches the time the state sees.
  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>(5'000'000);
  std::unique_ptr<AppState> state_ = testing::make_job_test_state(clock_);
  // Shared with the spawned worker, so handlers set here are the ones it runs.
  std::shared_ptr<JobHandlerRegistry> registry_ = std::make_shared<JobHandlerRegistry>();
  Gate gate_;

  // Only the backup handler is set; jobs inserted without a type reach it, as the tests below rely
  // on.
  void gate_backups() {
    registry_->set_handler("backup", [this](AppState&, const JobContext&) { return gate_.enter_and_wait(); });
  }
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function returning a value;
  // callers check for the null result.
  std::unique_ptr<QueueWorkerControl> spawn() {
    auto control = spawn_queue_worker(*state_, registry_);
    EXPECT_THAT(control, IsOk());
    return control ? std::move(*control) : nullptr;
  }
};

TEST_F(QueueWorker, ClaimsAJobInsertedWhileIdleAndLetsCommandsRunWhileItsHandlerBlocks) {
  gate_backups();
  auto control = spawn();
  ASSERT_NE(control, nullptr);
  // The id is 44 characters in all and starts with the desktop- prefix.
  EXPECT_EQ(control->worker_id().size(), 44u);
  EXPECT_TRUE(control->worker_id().starts_with("desktop-"));
  // Inserted after spawning, so the worker must notice new work while idle, not only at start.
  testing::insert_job(*state_, {.id = "job"});
  ASSERT_TRUE(gate_.wait_entered());
  // The handler is blocked inside its run: the database must be free for commands.
  auto page = list_jobs(*state_, {std::nullopt, std::nullopt, 1, 10});
  ASSERT_THAT(page, IsOk());
  ASSERT_EQ(page->data.size(), 1u);
  EXPECT_EQ(page->data[0].status, "running");
  // The claim leases the row to this worker's id.
  EXPECT_EQ(testing::text_of(*state_, "SELECT lease_owner FROM jobs WHERE id = ?1", "job"), control->worker_id());
  gate_.release();
  // The gate is opened first so the handler can return; stop then joins the thread after the
  // outcome is recorded.
  control->stop();
  EXPECT_FALSE(control->is_running());
  EXPECT_EQ(testing::text_of(*state_, kStatusSql, "job"), "completed");
  control->stop();  // a second stop returns at once
}

TEST_F(QueueWorker, AStopDuringAJobFinishesItAndClaimsNoFurtherJob) {
  gate_backups();
  // Priority 40 is claimed before 30, so first is the job held at the gate.
  testing::insert_job(*state_, {.id = "first", .priority = 40});
  testing::insert_job(*state_, {.id = "second", .priority = 30});
  auto control = spawn();
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(gate_.wait_entered());
  // The stop is signalled while first is still running, and only then is the handler let go.
  control->signal_stop();
  gate_.release();
  control->stop();
  EXPECT_EQ(testing::text_of(*state_, kStatusSql, "first"), "completed");
  EXPECT_EQ(testing::text_of(*state_, kStatusSql, "second"), "pending");
  // No attempt row at all: second was never claimed.
  EXPECT_EQ(testing::text_of(*state_, kAttemptsSql, "second"), std::nullopt);
}

TEST_F(QueueWorker, AJobStillRunningUnderItsLeaseAtStopReturnsToPendingWithTheShutdownOutcome) {
  gate_backups();
  testing::insert_job(*state_, {.id = "job"});
  auto control = spawn();
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(gate_.wait_entered());
  // Make the recording of the outcome fail, so the job stays running under this worker's lease.
  testing::exec(*state_, "CREATE TRIGGER refuse_completion BEFORE UPDATE OF status ON jobs "
                         "WHEN NEW.status = 'completed' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // stop blocks until the worker thread ends, which needs the handler to return, so it runs on
  // another thread while this one opens the gate.
  auto stopped = std::async(std::launch::async, [&] { control->stop(); });
  gate_.release();
  stopped.get();
  // With completion refused, the stop path returns the leased job to pending as a retryable
  // shutdown, keeping the one attempt it used.
  EXPECT_EQ(testing::text_of(*state_, kStatusSql, "job"), "pending");
  EXPECT_EQ(testing::text_of(*state_, "SELECT last_error_code || ':' || last_error_retryable FROM jobs WHERE id = ?1",
                             "job"),
            "GRACEFUL_SHUTDOWN:1");
  EXPECT_EQ(testing::int_of(*state_, "SELECT attempt_count FROM jobs WHERE id = ?1", "job"), 1);
  EXPECT_EQ(testing::text_of(*state_, kAttemptsSql, "job"), "1:shutdown");
}

TEST_F(QueueWorker, ReleaseTouchesOnlyThisWorkersJobsAndHonoursAPauseRequest) {
  testing::insert_job(*state_, {.id = "mine", .created_at = 1});
  testing::insert_job(*state_, {.id = "mine-paused", .created_at = 2});
  // The two claims take both jobs, leaving desktop-me holding two running rows.
  ASSERT_THAT(claim_next_job(*state_, "desktop-me", 10), IsOk());
  ASSERT_THAT(claim_next_job(*state_, "desktop-me", 10), IsOk());
  testing::exec(*state_, "UPDATE jobs SET pause_requested = 1 WHERE id = 'mine-paused'");
  // A running job leased by another worker id, which the release must leave alone.
  testing::insert_job(*state_, {.id = "other", .status = "running", .lease_owner = "desktop-earlier-run",
                                .lease_until = 99});
  ASSERT_THAT(release_worker_jobs(*state_, "desktop-me"), IsOk());
  EXPECT_EQ(testing::text_of(*state_, kStatusSql, "mine"), "pending");
  // A released job is due again at once: scheduled_at is the current clock time.
  EXPECT_EQ(testing::int_of(*state_, "SELECT scheduled_at FROM jobs WHERE id = ?1", "mine"), clock_->now_ms());
  // The pause request set while the job was held turns its release into a pause.
  EXPECT_EQ(testing::text_of(*state_, kStatusSql, "mine-paused"), "paused");
  EXPECT_EQ(testing::text_of(*state_, kStatusSql, "other"), "running");
}

TEST_F(QueueWorker, ConcurrentStopsJoinOnce) {
  auto control = spawn();
  ASSERT_NE(control, nullptr);
  // Two stops race; both must return and the worker must end stopped.
  auto a = std::async(std::launch::async, [&] { control->stop(); });
  auto b = std::async(std::launch::async, [&] { control->stop(); });
  a.get();
  b.get();
  EXPECT_FALSE(control->is_running());
}

// A process killed while it holds a job leaves the row running; the next start's recovery
// returns it to pending.
TEST(QueueWorkerKill, AJobOfAKilledProcessIsRecoveredAtTheNextStart) {
  // The process id keeps the file name apart from other runs, and any leftover file is removed
  // first.
  const auto path = std::filesystem::temp_directory_path() / ("lumapost-kill-" + std::to_string(getpid()) + ".db");
  std::filesystem::remove(path);
  auto clock = std::make_shared<testing::FakeClock>(7'000);
  {
    // The fresh state creates the schema and the job; its scope closes before the fork, so the
    // child opens its own connection.
    auto state = testing::make_job_test_state_at(path.string(), clock, /*fresh=*/true);
    testing::insert_job(*state, {.id = "job"});
  }
  // The pipe carries one byte from child to parent once the claim is done, so the kill lands only
  // while the child holds the job.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto state = testing::make_job_test_state_at(path.string(), clock, /*fresh=*/false);
    auto claimed = claim_next_job(*state, "desktop-killed", clock->now_ms());
    const char ok = claimed && *claimed ? '1' : '0';
    // _exit keeps the child from running the parent's test teardown; pause keeps the process
    // alive, holding its lease, until it is killed.
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    while (true) pause();
  }
  char ok = '0';
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // Checked only after the child is reaped and the pipe closed, so a failed claim does not leave
  // the child running.
  ASSERT_EQ(ok, '1');

  auto state = testing::make_job_test_state_at(path.string(), clock, /*fresh=*/false);
  EXPECT_EQ(testing::text_of(*state, kStatusSql, "job"), "running");
  // Exactly one running job is recovered, becoming pending with its first attempt recorded as
  // interrupted.
  EXPECT_THAT(recover_all_running_jobs(*state), IsOkAndHolds(1));
  EXPECT_EQ(testing::text_of(*state, "SELECT status || ':' || last_error_code FROM jobs WHERE id = ?1", "job"),
            "pending:INTERRUPTED_RETRY");
  EXPECT_EQ(testing::text_of(*state, kAttemptsSql, "job"), "1:interrupted");
  // The connection is closed before the file is removed.
  state.reset();
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace lumapost
