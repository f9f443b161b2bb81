/*
 * Checks how CommandRunner schedules posted commands and delivers each reply to the callback
 * passed with it. Synchronous commands run in the order posted, on one worker thread that is not
 * the caller's. check_for_updates replies from a different thread. The environment the runner was
 * built with can be swapped with set_context, and later posts use the new one. Callbacks run off
 * the test thread, so each test either guards shared vectors with a mutex or waits on a promise
 * the callback fulfils.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "application/app_state.h"
#include "commands/invoke.h"
#include "fakes/fake_clock.h"

namespace lumapost {
namespace {

TEST(CommandRunner, RunsSynchronousCallsInOrderOnOneThreadThatIsNotTheCallers) {
  AppState state;
  state.clock = std::make_shared<testing::FakeClock>();
  std::vector<int> order;
  std::set<std::thread::id> threads;
  std::mutex m;
  {
    // The environment has state but null pointers in both middle slots. Calls alternate between
    // two commands so ordering is checked across different handlers.
    CommandRunner runner(CommandEnv{&state, nullptr, nullptr, false});
    for (int i = 0; i < 50; ++i) {
      runner.post(i % 2 ? "list_jobs" : "database_health", "{}", [&, i](InvokeReply) {
        // Callbacks run on the runner's thread, so the shared vectors are guarded by a mutex.
        std::lock_guard lock(m);
        order.push_back(i);
        threads.insert(std::this_thread::get_id());
      });
    }
  }  // the destructor answers every queued call before it returns
  // These checks run after the runner's scope has closed, so all 50 callbacks have finished.
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

TEST(CommandRunner, AsynchronousCommandsRunOffTheCommandThread) {
  AppState state;
  state.clock = std::make_shared<testing::FakeClock>();
  CommandRunner runner(CommandEnv{&state, nullptr, nullptr, false});
  auto thread_of = [&](const char* name, const char* args) {
    std::promise<std::thread::id> id;
    auto f = id.get_future();
    // The promise is captured by reference; that holds up because f.get() blocks until the
    // callback has fired.
    runner.post(name, args, [&](InvokeReply) { id.set_value(std::this_thread::get_id()); });
    return f.get();
  };
  const auto command_thread = thread_of("database_health", "{}");
  EXPECT_NE(thread_of("check_for_updates", R"({"manual":true})"), command_thread);
  EXPECT_NE(command_thread, std::this_thread::get_id());
}

TEST(CommandRunner, LaterContextIsUsedForLaterCalls) {
  AppState state;
  state.clock = std::make_shared<testing::FakeClock>();
  // The runner starts with null state, so the first call fails at dispatch. After set_context
  // supplies state, the same call reaches the command and answers a command error instead.
  CommandRunner runner(CommandEnv{nullptr, nullptr, nullptr, false});
  auto reply_of = [&](const char* name) {
    std::promise<InvokeReply> reply;
    auto f = reply.get_future();
    runner.post(name, "{}", [&](InvokeReply r) { reply.set_value(std::move(r)); });
    return f.get();
  };
  EXPECT_EQ(reply_of("database_health").kind, InvokeReply::Kind::kDispatchFailure);
  runner.set_context(CommandEnv{&state, nullptr, nullptr, false});
  EXPECT_EQ(reply_of("database_health").kind, InvokeReply::Kind::kCommandError);
}

}  // namespace
}  // namespace lumapost
