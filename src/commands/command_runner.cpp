// CommandRunner: one command thread for the synchronous commands (one at a time, in arrival
// order) and a small pool for the asynchronous ones, which may overlap with everything else.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/invoke.h"
#include "commands/registry.h"

namespace lumapost {
namespace {

// The asynchronous commands are an update check and two file writes; two threads let them
// overlap without letting a burst of them tie up the machine.
constexpr int kAsyncThreads = 2;

struct Call {
  std::string name;
  std::string args_json;
  CommandRunner::Callback on_reply;
};

// A queue served by its own threads; the destructor serves what is queued, then joins.
class WorkQueue {
 public:
  template <typename Run>
  WorkQueue(int threads, Run run) {
    for (int i = 0; i < threads; ++i) {
      threads_.emplace_back([this, run] {
        while (auto call = next()) run(*call);
      });
    }
  }
  ~WorkQueue() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
  }
  void push(Call call) {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
    }
    ready_.notify_one();
  }

 private:
  std::optional<Call> next() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return stopping_ || !calls_.empty(); });
    if (calls_.empty()) return std::nullopt;
    Call call = std::move(calls_.front());
    calls_.pop_front();
    return call;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Call> calls_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

struct CommandRunner::Impl {
  explicit Impl(CommandEnv c) : context(c) {}

  CommandEnv current() {
    std::lock_guard lock(context_mutex);
    return context;
  }
  void run(Call& call) {
    InvokeReply reply = invoke_command(current(), call.name, call.args_json);
    if (call.on_reply) call.on_reply(std::move(reply));
  }

  std::mutex context_mutex;
  CommandEnv context;
  // Declared last: destroyed first, so their threads end while the context still exists.
  WorkQueue async_pool{kAsyncThreads, [this](Call& c) { run(c); }};
  WorkQueue command_thread{1, [this](Call& c) { run(c); }};
};

CommandRunner::CommandRunner(CommandEnv context) : impl_(std::make_unique<Impl>(context)) {}

CommandRunner::~CommandRunner() = default;

void CommandRunner::post(std::string name, std::string args_json, Callback on_reply) {
  const CommandEntry* entry = find_command(name);
  Call call{std::move(name), std::move(args_json), std::move(on_reply)};
  if (entry != nullptr && entry->spec->async) {
    impl_->async_pool.push(std::move(call));
  } else {
    impl_->command_thread.push(std::move(call));
  }
}

void CommandRunner::set_context(CommandEnv context) {
  std::lock_guard lock(impl_->context_mutex);
  impl_->context = context;
}

}  // namespace lumapost
