// The one background worker thread and its control.
//
// The thread loops: one tick; after a tick that ran a job the next tick starts at once unless a
// stop was asked for meanwhile; otherwise (idle or a failed tick, whose error is discarded) it
// waits up to 2 seconds for the stop signal. Enqueuing a job does not wake it. On stop it finishes
// the job that runs (handlers are never interrupted), then returns the jobs still running under
// its lease to pending with GRACEFUL_SHUTDOWN (paused when a pause was requested) and ends.
//
// Thread-safety: every member of QueueWorkerControl may be called from any thread; the sender and
// the thread handle each sit behind their own mutex, never held together.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;
class JobHandlerRegistry;

// The stop channel: one-shot, carries no data. A dropped sender counts as a stop.
class StopChannel {
 public:
  void signal();
  bool is_signalled();
  // True when signalled within `timeout`.
  bool wait_for(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable signalled_cv_;
  bool signalled_ = false;
};

class QueueWorkerControl {
 public:
  QueueWorkerControl(std::thread thread, std::shared_ptr<StopChannel> sender, std::string worker_id);
  ~QueueWorkerControl();  // stops the worker if nobody did
  QueueWorkerControl(const QueueWorkerControl&) = delete;
  QueueWorkerControl& operator=(const QueueWorkerControl&) = delete;

  // Step 1 of a stop: sends the stop signal once (later calls do nothing). Does not wait.
  void signal_stop();
  // Signals and waits until the thread has ended. Idempotent; a concurrent second call waits for
  // the first and then returns.
  void stop();
  // True while the thread handle is still held (the worker has not been stopped).
  bool is_running();
  // "desktop-" + a UUID version 7: the lease owner of every job this worker claims.
  const std::string& worker_id() const { return worker_id_; }

 private:
  std::mutex sender_mutex_;
  std::shared_ptr<StopChannel> sender_;
  std::mutex thread_mutex_;
  std::optional<std::thread> thread_;
  const std::string worker_id_;
};

// Starts the worker over `state`, which must outlive the control. Internal if the thread cannot
// be started.
[[nodiscard]] Result<std::unique_ptr<QueueWorkerControl>> spawn_queue_worker(
    AppState& state, std::shared_ptr<const JobHandlerRegistry> registry);

inline void stop_queue_worker(QueueWorkerControl& control) { control.stop(); }

// Returns the running jobs leased by `worker_id` to the queue and closes their attempts with
// "shutdown". Errors are returned for tests; the worker discards them (start-up recovery will
// return such jobs).
[[nodiscard]] Status release_worker_jobs(AppState& state, const std::string& worker_id);

// "desktop-" followed by a new UUID version 7 (44 characters).
std::string make_worker_id(AppState& state);

}  // namespace lumapost
