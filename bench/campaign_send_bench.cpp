// A campaign sent by one worker tick, from the claim of its job to 'completed', on a database file
// (WAL, the attempt commits durable), for 1,000, 10,000 and 100,000 opted-in recipients seeded
// through SQL (finalisation caps a snapshot at 50,000). Two transports:
//  - Meta: the real Meta client against the fake Graph server on 127.0.0.1, answering at once;
//    "connections" counts the TLS handshakes the run made (one when the connection is reused);
//  - InProcess: a transport that accepts at once, which leaves the bookkeeping alone.
// Each prints recipients/s, the time of the first and of the last 1,000 sends (flat when the
// per-recipient cost does not grow with the campaign), and the p95 of `list_campaigns` pages read
// every 20 ms by another thread during the run. In the same run, a loop over a database file of
// the same kind makes the two commits per recipient with nothing else (the attempt durable, the
// answer at `synchronous = NORMAL`, checkpoints spaced as in a run): "ratio_to_raw" is the run's
// time over the loop's. (A run stores each acceptance in the commit of the next recipient's
// attempt, so it makes about one commit per recipient where the loop makes two.)
// "run_cpu_ms" is the CPU the whole process spent during the run (the fake server and the list
// reader included), "runner_cpu_ms" that of the thread running the job alone, "raw_cpu_ms" that
// of the raw loop; the benchmark's own CPU column also holds the seeding and the raw loop.
// Targets on 2 cores: >= 1,000 recipients/s, first and last 1,000 alike, one connection.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "application/app_state.h"
#include "application/background/job_handler_registry.h"
#include "application/background/worker_tick.h"
#include "application/campaigns/reports/campaign_list.h"
#include "application/campaigns/sending/send_runner.h"
#include "bench/support/bench_support.h"
#include "fakes/fake_graph_server.h"
#include "fakes/memory_secure_store.h"
#include "fakes/scripted_transport.h"
#include "infrastructure/database/bulk_write.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/durable_sync.h"
#include "infrastructure/meta_cloud/meta_cloud_transport.h"

namespace {

using lumapost::AppState;
using lumapost::bench::elapsed_ms;
using SteadyClock = std::chrono::steady_clock;

constexpr char kPhoneId[] = "998877665544";

// The account, 50 other campaigns for the list to show, the campaign's pending job and the
// campaign with `n` opted-in contacts as its recipients.
std::string seed_sql(int n) {
  const std::string count = std::to_string(n);
  return R"sql(
BEGIN;
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at,
                                updated_at) VALUES ('account-1', 'local', 'Shop', 'meta_cloud', 'connected', 1, 1);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at)
SELECT printf('other-%02d', i), 'local', 'account-1', 'Campaign ' || i, 'draft', i, i FROM n;
INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, max_attempts, created_at, updated_at)
VALUES ('job-c1', 'local', 'campaign_send', 'pending', '{"campaignId":"c1"}', 5, 1, 1);
INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id, delivery_mode,
                       message_body, unknown_consent_policy)
VALUES ('c1', 'local', 'account-1', 'Spring', 'scheduled', 100, 100, 'job-c1', 'session_text', 'Hello', 'exclude');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < )sql" +
         count + R"sql()
INSERT INTO contacts (id, workspace_id, display_name, consent_state, created_at, updated_at)
SELECT printf('k%06d', i), 'local', 'Contact ' || i, 'opted_in', 1, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < )sql" +
         count + R"sql()
INSERT INTO campaign_recipients (id, campaign_id, contact_id, destination_normalized, rendered_body,
                                 resolved_variables_json, consent_snapshot, status)
SELECT printf('r%06d', i), 'c1', printf('k%06d', i), printf('+6011%07d', i), 'Hello Contact ' || i, '{}',
       'opted_in', 'pending' FROM n;
COMMIT;
ANALYZE;
)sql";
}

// A fresh database file in its own folder, removed with the object.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name)
      : folder_(std::filesystem::temp_directory_path() / ("lumapost-bench-" + std::to_string(::getpid()) + "-" + name)) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~ScratchFile() { std::filesystem::remove_all(folder_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  std::filesystem::path folder() const { return folder_; }
  std::filesystem::path database() const { return folder_ / "lumapost.db"; }

 private:
  std::filesystem::path folder_;
};

std::unique_ptr<lumapost::Database> open_seeded_file(const std::filesystem::path& path, int n) {
  auto made = lumapost::open_database(path, lumapost::SystemClock::instance());
  if (!made || !(*(*made)->lock()).execute_script(seed_sql(n))) std::abort();
  return std::move(*made);
}

// The moment each send reached the transport, in order.
class SendTimes {
 public:
  void mark() {
    std::lock_guard lock(mutex_);
    times_.push_back(SteadyClock::now());
  }
  // Milliseconds spanned by the first / the last `k` sends (k intervals, or fewer in a short run).
  double first_ms(std::size_t k) const { return span(0, std::min(k, times_.size() - 1)); }
  double last_ms(std::size_t k) const {
    const std::size_t end = times_.size() - 1;
    return span(end - std::min(k, end), end);
  }
  std::size_t size() const { return times_.size(); }

 private:
  double span(std::size_t from, std::size_t to) const {
    return std::chrono::duration<double, std::milli>(times_[to] - times_[from]).count();
  }
  mutable std::mutex mutex_;
  std::vector<SteadyClock::time_point> times_;
};

// Reads the first list page every 20 ms, as an open campaigns page would, until stopped.
class ListReader {
 public:
  explicit ListReader(AppState& state)
      : thread_([this, &state] {
          while (!stop_.load()) {
            const auto start = SteadyClock::now();
            auto page = lumapost::campaigns::list_campaign_summaries(state, {1, 50, std::nullopt});
            if (!page) failed_ = true;
            ms_.push_back(elapsed_ms(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~ListReader() { stop(); }
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;
  std::vector<double> stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return ms_;
  }
  bool failed() const { return failed_; }

 private:
  std::atomic<bool> stop_{false};
  bool failed_ = false;
  std::vector<double> ms_;
  std::thread thread_;
};

// User and system CPU milliseconds of the process (RUSAGE_SELF) or the calling thread.
double cpu_ms(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The two commits per recipient of a send and nothing else, over the same kind of file and rows.
struct RawFigures {
  double ms = 0;
  double cpu_ms = 0;
};

RawFigures raw_commit_loop(int n) {
  static constexpr char kMarkSql[] =
      "UPDATE campaign_recipients SET status = 'sending', attempt_count = 1, final_checked_at = ? WHERE id = ?";
  static constexpr char kAttemptSql[] =
      "INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, attempted_at) "
      "VALUES (?, ?, ?, 1, 'started', ?)";
  static constexpr char kAnswerSql[] =
      "UPDATE campaign_recipients SET status = 'acknowledged', transport_external_id = ?, sent_at = ? WHERE id = ?";
  static constexpr char kAttemptAnswerSql[] = "UPDATE campaign_attempts SET outcome = 'acknowledged' WHERE id = ?";
  ScratchFile file("raw");
  auto database = open_seeded_file(file.database(), n);
  // The checkpoint spacing a send run works under.
  auto spaced = lumapost::db::BulkWriteCheckpoints::begin(*database);
  if (!spaced) std::abort();
  auto db = database->lock();
  auto step = [&](int i) -> lumapost::Status {
    char id[16];
    std::snprintf(id, sizeof id, "r%06d", i);
    const std::string attempt = std::string("a") + id;
    {
      LP_TRY(auto durable, lumapost::db::DurableSync::raise(*db));
      LP_TRY(auto tx, lumapost::db::Transaction::begin(*db, lumapost::db::TransactionMode::kImmediate));
      LP_TRY(auto mark, db->prepare_cached(kMarkSql));
      mark->bind(1, std::int64_t{i}).bind(2, id);
      LP_TRY_STATUS(mark->run());
      LP_TRY(auto insert, db->prepare_cached(kAttemptSql));
      insert->bind(1, attempt).bind(2, id).bind(3, std::string("campaign:") + id + ":1").bind(4, std::int64_t{i});
      LP_TRY_STATUS(insert->run());
      LP_TRY_STATUS(tx.commit());
    }
    LP_TRY(auto tx, lumapost::db::Transaction::begin(*db, lumapost::db::TransactionMode::kImmediate));
    LP_TRY(auto answer, db->prepare_cached(kAnswerSql));
    answer->bind(1, std::string("wamid.") + id).bind(2, std::int64_t{i}).bind(3, id);
    LP_TRY_STATUS(answer->run());
    LP_TRY(auto settle, db->prepare_cached(kAttemptAnswerSql));
    settle->bind(1, attempt);
    LP_TRY_STATUS(settle->run());
    return tx.commit();
  };
  const double cpu_start = cpu_ms(RUSAGE_THREAD);
  const auto start = SteadyClock::now();
  for (int i = 1; i <= n; ++i) {
    if (!step(i)) std::abort();
  }
  return {elapsed_ms(start), cpu_ms(RUSAGE_THREAD) - cpu_start};
}

struct RunFigures {
  double run_ms = 0;
  double run_cpu_ms = 0;
  double runner_cpu_ms = 0;
  std::vector<double> list_ms;
  bool ok = false;
};


// One worker tick with the campaign's job due: claim, run, finish.
RunFigures run_tick(AppState& app) {
  lumapost::JobHandlerRegistry registry;
  registry.set_handler("campaign_send", [](AppState& state, const lumapost::JobContext& job) {
    return lumapost::campaigns::run_campaign_send_job(state, job.job_id, job.payload_json);
  });
  RunFigures figures;
  ListReader reader(app);
  const double process_cpu = cpu_ms(RUSAGE_SELF);
  const double thread_cpu = cpu_ms(RUSAGE_THREAD);
  const auto start = SteadyClock::now();
  auto tick = lumapost::run_worker_tick(app, registry, "worker-bench");
  figures.run_ms = elapsed_ms(start);
  figures.runner_cpu_ms = cpu_ms(RUSAGE_THREAD) - thread_cpu;
  figures.run_cpu_ms = cpu_ms(RUSAGE_SELF) - process_cpu;
  figures.list_ms = reader.stop();
  figures.ok = tick && *tick == lumapost::TickResult::kJobRan && !reader.failed();
  return figures;
}

std::string completed_state(AppState& app) {
  auto db = app.db->lock();
  auto row = db->prepare(
      "SELECT c.status || '|' || j.status || '|' || (SELECT acknowledged FROM campaign_run_reports) FROM campaigns c "
      "JOIN jobs j ON j.id = c.job_id WHERE c.id = 'c1'");
  if (!row || !row->step().value_or(false)) return "";
  return row->column_text(0);
}

void report(benchmark::State& state, int n, const RunFigures& figures, const SendTimes& times, RawFigures raw) {
  state.SetIterationTime(figures.run_ms / 1000.0);
  state.counters["raw_loop_ms"] = raw.ms;
  state.counters["raw_cpu_ms"] = raw.cpu_ms;
  state.counters["ratio_to_raw"] = figures.run_ms / raw.ms;
  state.counters["run_cpu_ms"] = figures.run_cpu_ms;
  state.counters["runner_cpu_ms"] = figures.runner_cpu_ms;
  state.counters["recipients_per_s"] = n / (figures.run_ms / 1000.0);
  state.counters["first_1000_ms"] = times.first_ms(1000);
  state.counters["last_1000_ms"] = times.last_ms(1000);
  lumapost::bench::report_percentiles(state, figures.list_ms);
  state.counters["list_reads"] = static_cast<double>(figures.list_ms.size());
}

// Ends the benchmark with an error unless every recipient went out once and the run completed.
bool check_run(benchmark::State& state, AppState& app, int n, const RunFigures& figures, std::size_t sends) {
  const std::string expected = "completed|completed|" + std::to_string(n);
  if (!figures.ok || sends != static_cast<std::size_t>(n) || completed_state(app) != expected) {
    state.SkipWithError(("the run did not complete: " + completed_state(app)).c_str());
    return false;
  }
  return true;
}

// The tick, then the raw loop over the same number of recipients, then the figures; false (the
// benchmark ended with an error) when the run did not complete.
bool run_and_report(benchmark::State& state, AppState& app, int n, const SendTimes& times) {
  const RunFigures figures = run_tick(app);
  if (!check_run(state, app, n, figures, times.size())) return false;
  report(state, n, figures, times, raw_commit_loop(n));
  return true;
}

void BM_CampaignSendMeta(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ScratchFile file("meta");
    lumapost::testing::FakeGraphServer server;
    server.set_keep_bodies(false);
    SendTimes times;
    server.reply_with(std::string("/v24.0/") + kPhoneId + "/messages", [&](const lumapost::testing::LoggedRequest&) {
      times.mark();
      return lumapost::testing::FakeGraphServer::json(R"({"messages":[{"id":"wamid.)" +
                                                      std::to_string(times.size()) + "\"}]}");
    });
    AppState app;
    app.db = open_seeded_file(file.database(), n);
    auto store = std::make_shared<lumapost::testing::MemorySecureStore>();
    const lumapost::GraphEndpointForTesting endpoint{server.base_url(), server.ca_file()};
    auto meta = lumapost::build_meta_cloud_client_for_testing(store, file.folder(), endpoint);
    if (!meta ||
        !(*meta)->save_credentials("account-1", {"102030405060", kPhoneId, "v24.0", "EAAGbenchTOKENvalue1234567890"})) {
      state.SkipWithError("the Meta client could not be set up");
      return;
    }
    app.transports.emplace("meta_cloud", *meta);

    if (!run_and_report(state, app, n, times)) return;
    state.counters["connections"] = static_cast<double>(server.connection_count());
  }
}

void BM_CampaignSendInProcess(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ScratchFile file("in-process");
    SendTimes times;
    auto transport = std::make_shared<lumapost::testing::ScriptedTransport>();
    transport->on_send = [&](const lumapost::OutboundCampaignMessage&, int) { times.mark(); };
    AppState app;
    app.db = open_seeded_file(file.database(), n);
    app.transports.emplace("meta_cloud", transport);

    if (!run_and_report(state, app, n, times)) return;
  }
}

BENCHMARK(BM_CampaignSendMeta)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_CampaignSendInProcess)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
