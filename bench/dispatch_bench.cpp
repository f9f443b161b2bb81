// Command dispatch costs: the HTTP round trip of a cheap command through POST /invoke (calls per
// second over 10,000 calls, on a kept connection and on a new one per call), and the gate and
// decoder cost of one call.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <thread>

#include "application/app_state.h"
#include "app/headless/headless_server.h"
#include "application/privacy/app_lock_gate.h"
#include "commands/argument.h"
#include "commands/invoke.h"
#include "commands/jobs/jobs_json.h"
#include "infrastructure/json/json_reader.h"

namespace lumapost {
namespace {

std::unique_ptr<AppState> bench_state() {
  auto state = std::make_unique<AppState>();
  state->clock = std::shared_ptr<const Clock>(&SystemClock::instance(), [](const Clock*) {});
  // Enabled and unlocked, so the gate evaluates the whole idle rule on every call.
  state->app_lock.runtime.enabled = true;
  state->app_lock.runtime.auto_lock_minutes = 60;
  state->app_lock.runtime.last_activity_ms = SystemClock::instance().now_ms();
  return state;
}

// Arg 1: every call on one kept connection, as a browser sends them; arg 0: a new connection
// per call. Both run in the same process, so the two figures compare directly.
void BM_InvokeRoundTripOverHttp(benchmark::State& bench) {
  const bool keep_alive = bench.range(0) != 0;
  bench.SetLabel(keep_alive ? "kept connection" : "new connection per call");
  auto state = bench_state();
  CommandRunner runner(CommandEnv{state.get(), nullptr, nullptr, false});
  const std::string token = "bench-token";
  HeadlessServer server(runner, token);
  auto port = server.bind(0);
  if (!port) {
    bench.SkipWithError("cannot bind");
    return;
  }
  std::thread serving([&] { (void)server.serve(); });
  while (!server.is_running()) std::this_thread::yield();
  httplib::Client client("127.0.0.1", *port);
  client.set_keep_alive(keep_alive);
  client.set_tcp_nodelay(true);  // as browsers do: the figure is the server's, not Nagle's on the client side
  const httplib::Headers headers{{"Authorization", "Bearer " + token}};
  for (auto _ : bench) {
    auto reply = client.Post("/invoke/database_health", headers, "{}", "application/json");
    if (!reply || reply->status != 422) bench.SkipWithError("unexpected reply");
    benchmark::DoNotOptimize(reply);
  }
  bench.SetItemsProcessed(bench.iterations());
  server.stop();
  serving.join();
}
BENCHMARK(BM_InvokeRoundTripOverHttp)
    ->ArgName("keepAlive")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10'000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_GateAndDecodeThroughInvoke(benchmark::State& bench) {
  auto state = bench_state();
  const CommandEnv context{state.get(), nullptr, nullptr, false};
  const std::string args = R"({"query":{"status":"running","jobType":null,"page":1,"pageSize":20},"extra":[1,2,3]})";
  for (auto _ : bench) benchmark::DoNotOptimize(invoke_command(context, "list_jobs", args));
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_GateAndDecodeThroughInvoke);

void BM_GateOnly(benchmark::State& bench) {
  auto state = bench_state();
  for (auto _ : bench) benchmark::DoNotOptimize(app_lock_refuses(state->app_lock, *state->clock));
}
BENCHMARK(BM_GateOnly);

void BM_DecodeOnly(benchmark::State& bench) {
  auto body = json::read_command_input(R"({"query":{"status":"running","jobType":null,"page":1,"pageSize":20}})");
  const ArgumentBody arg{&*body, false, {}};
  for (auto _ : bench) benchmark::DoNotOptimize(decode_command_argument<JobQuery>("list_jobs", "query", arg));
}
BENCHMARK(BM_DecodeOnly);

}  // namespace
}  // namespace lumapost

BENCHMARK_MAIN();
