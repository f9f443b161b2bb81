/*
 * Runs the background queue on its own thread. run_queue_worker loops over worker ticks until the
 * StopChannel fires, then hands its leased jobs back. The StopChannel is shared between that
 * thread and QueueWorkerControl, which signals it and joins the thread. release_worker_jobs walks
 * the worker's running jobs inside one transaction, requeuing each one, closing its attempt and
 * updating its portability record.
 */
#include "application/background/queue_worker.h"

#include <system_error>
#include <vector>

#include "application/app_state.h"
#include "application/background/job_handler_registry.h"
#include "application/background/worker_tick.h"
#include "application/jobs/job_mirror.h"
#include "application/jobs/job_recovery.h"
#include "application/jobs/job_vocabulary.h"
#include "domain/ids.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
namespace {

constexpr std::chrono::milliseconds kIdleWait{2'000};
constexpr char kShutdownCode[] = "GRACEFUL_SHUTDOWN";
constexpr char kShutdownDetail[] = "The app stopped safely; the job will resume next time.";

// Every running job on which this worker still holds a lease, in id order.
constexpr char kWorkerJobsSql[] = "SELECT id, job_type FROM jobs WHERE status = 'running' AND lease_owner = ? ORDER BY id";

// The registry and the channel arrive as shared pointers, which keeps both alive while the thread
// runs.
void run_queue_worker(AppState& state, std::shared_ptr<const JobHandlerRegistry> registry,
                      std::shared_ptr<StopChannel> stop, std::string worker_id) {
  while (true) {
    auto tick = run_worker_tick(state, *registry, worker_id);
    if (tick && *tick == TickResult::kJobRan) {
      // Looking before each immediate next tick keeps a quit from waiting for a chain of jobs.
      if (stop->is_signalled()) break;
      continue;
    }
    // Idle, or a failed tick: its error is discarded and the next tick tries again.
    if (stop->wait_for(kIdleWait)) break;
  }
  // Reached only after a stop; the release result is discarded with the given reason.
  ignore_error(release_worker_jobs(state, worker_id), "start-up recovery returns jobs a failed release left running");
}

}  // namespace

// The flag is set under the mutex, but waiters are notified only after the mutex is released.
void StopChannel::signal() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  signalled_cv_.notify_all();
}

bool StopChannel::is_signalled() {
  std::lock_guard lock(mutex_);
  return signalled_;
}

bool StopChannel::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate makes a signal sent before the wait return at once, and makes spurious wakeups
  // keep waiting.
  return signalled_cv_.wait_for(lock, timeout, [this] { return signalled_; });
}

QueueWorkerControl::QueueWorkerControl(std::thread thread, std::shared_ptr<StopChannel> sender, std::string worker_id)
    : sender_(std::move(sender)), thread_(std::move(thread)), worker_id_(std::move(worker_id)) {}

QueueWorkerControl::~QueueWorkerControl() { stop(); }

void QueueWorkerControl::signal_stop() {
  std::lock_guard lock(sender_mutex_);
  // Resetting the sender after signalling turns every later call into a no-op.
  if (sender_) sender_->signal();
  sender_.reset();
}

void QueueWorkerControl::stop() {
  // The sender mutex is released before the thread mutex is taken. A second caller blocks on the
  // thread mutex until the join finishes, then finds the handle empty.
  signal_stop();
  std::lock_guard lock(thread_mutex_);
  if (thread_ && thread_->joinable()) thread_->join();
  thread_.reset();
}

bool QueueWorkerControl::is_running() {
  std::lock_guard lock(thread_mutex_);
  return thread_.has_value();
}

std::string make_worker_id(AppState& state) { return "desktop-" + new_uuid_v7(*state.clock); }

Result<std::unique_ptr<QueueWorkerControl>> spawn_queue_worker(AppState& state,
                                                                std::shared_ptr<const JobHandlerRegistry> registry) {
  auto channel = std::make_shared<StopChannel>();
  std::string worker_id = make_worker_id(state);
  try {
    // std::ref passes state by reference; the channel and the worker id are copied into the
    // thread.
    std::thread thread(run_queue_worker, std::ref(state), std::move(registry), channel, worker_id);
    return std::make_unique<QueueWorkerControl>(std::move(thread), std::move(channel), std::move(worker_id));
  } catch (const std::system_error&) {
    return fail(AppError::internal("the background worker thread could not be started"));
  }
}

Status release_worker_jobs(AppState& state, const std::string& worker_id) {
  const std::int64_t now = state.clock->now_ms();
  auto db = state.db->lock();
  LP_TRY(auto tx, db::Transaction::begin(*db));
  LP_TRY(auto select, db->prepare(kWorkerJobsSql));
  select.bind(1, worker_id);
  // All rows are read before any write, so requeuing does not change jobs while the select is
  // still stepping over them.
  std::vector<std::pair<std::string, std::string>> jobs;
  while (true) {
    LP_TRY(bool has_row, select.step());
    if (!has_row) break;
    jobs.emplace_back(select.column_text(0), select.column_text(1));
  }
  for (const auto& [id, job_type] : jobs) {
    LP_TRY_STATUS(requeue_interrupted_job(*db, id, now, kShutdownCode, kShutdownDetail));
    LP_TRY_STATUS(close_open_job_attempt(*db, id, now, job_vocabulary::kOutcomeShutdown, kShutdownCode,
                                         kShutdownDetail, true));
    LP_TRY_STATUS(mirror_job_status_into_portability_record(*db, id, job_type));
  }
  return tx.commit();
}

}  // namespace lumapost
