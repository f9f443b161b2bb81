// TODO(#5): interim command channel end until the dispatch table lands; delete this file then.
// One command thread, calls answered in arrival order; only the start-up snapshot is answered.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "application/service/bootstrap.h"
#include "commands/invoke.h"

namespace lumapost {

// Answers only bootstrap_app, and only when the context carries a state; any other name, or a
// missing state, gives a dispatch failure whose value is the JSON string "command dispatch is not
// available: <name>". The args are ignored.
InvokeReply invoke_command(const CallContext& context, std::string_view name, std::string_view /*args_json*/) {
  if (name == "bootstrap_app" && context.state) {
    auto snapshot = build_bootstrap_snapshot(*context.state);
    if (!snapshot) {
      return {InvokeReply::Kind::kCommandError,
              command_error_json(command_error_from_app_error(std::move(snapshot).error()))};
    }
    return {InvokeReply::Kind::kResult, bootstrap_snapshot_json(*snapshot).dump()};
  }
  return {InvokeReply::Kind::kDispatchFailure,
          nlohmann::json("command dispatch is not available: " + std::string(name)).dump()};
}

struct CommandRunner::Impl {
  struct Call {
    std::string name;
    std::string args;
    Callback on_reply;
  };
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Call> queue;
  CallContext context;
  bool stopping = false;
  std::thread thread;

  void loop() {
    std::unique_lock lock(mutex);
    while (true) {
      // Wakes on a new call or on stop; once stopping is set, the queue is still drained, because
      // the thread returns only when the queue is empty.
      wake.wait(lock, [&] { return stopping || !queue.empty(); });
      if (queue.empty()) return;
      Call call = std::move(queue.front());
      queue.pop_front();
      // The context is copied under the lock, so set_context may replace it while a call runs; the
      // lock is released for the call and its reply callback, so post is never blocked by them.
      const CallContext ctx = context;
      lock.unlock();
      InvokeReply reply = invoke_command(ctx, call.name, call.args);
      if (call.on_reply) call.on_reply(std::move(reply));
      lock.lock();
    }
  }
};

CommandRunner::CommandRunner(CallContext context) : impl_(std::make_unique<Impl>()) {
  impl_->context = context;
  // The thread starts only after the context is stored, and loop reads the context under the mutex
  // from then on.
  impl_->thread = std::thread([this] { impl_->loop(); });
}

CommandRunner::~CommandRunner() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  impl_->thread.join();
}

void CommandRunner::post(std::string name, std::string args_json, Callback on_reply) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->queue.push_back({std::move(name), std::move(args_json), std::move(on_reply)});
  }
  impl_->wake.notify_one();
}

void CommandRunner::set_context(CallContext context) {
  std::lock_guard lock(impl_->mutex);
  impl_->context = context;
}

}  // namespace lumapost
