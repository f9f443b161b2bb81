// The contact import end to end over a 100,000-row CSV (unique phones and e-mails, a tag on all
// rows plus one of 20, a note on every tenth, five lead sources, a text custom field): time and
// peak RSS after each step (stage, prepare, start, write, with headless list_contact_import_sessions
// call times during the write), then the same rows written by one raw
// SQL insert through the same triggers into a fresh database, then a second run of the file with
// the policy "update" against the 100,000 contacts. Targets: the whole pipeline <= 10 s and peak
// RSS <= 200 MB; the write step within 3x of the raw insert.
//
// `import_bench prepare` times only the preparation: the file staged and prepared with "skip"
// against no contacts, then the same 100,000 contacts inserted by raw SQL, the file staged again
// and prepared with "update" against them, and preview pages of that session (first and last,
// all rows and existing ones only).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "app/headless/headless_server.h"
#include "application/app_state.h"
#include "application/imports/import_job.h"
#include "application/imports/prepare.h"
#include "application/imports/preview.h"
#include "application/imports/staging.h"
#include "application/imports/start.h"
#include "bench/support/bench_support.h"
#include "commands/invoke.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace {

namespace imports = lumapost::imports;
using Clock = std::chrono::steady_clock;

// LUMAPOST_IMPORT_ROWS sets another row count, for a profiler's shorter run.
const int kRows = [] {
  const char* rows = std::getenv("LUMAPOST_IMPORT_ROWS");
  const int n = rows != nullptr ? std::atoi(rows) : 0;
  return n > 0 ? n : 100'000;
}();

// CPU time of the calling thread, which runs every step: unlike the wall time it hardly moves
// with the load of the machine (the session probe runs on threads of its own).
double thread_cpu_s() {
  timespec at{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
  return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9;
}

struct Step {
  const char* name;
  Clock::time_point started = Clock::now();
  double cpu_started = thread_cpu_s();
  ~Step() {
    const double s = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("%-28s %8.2f s   cpu %7.2f s   peak RSS %7.1f MB\n", name, s, thread_cpu_s() - cpu_started,
                lumapost::bench::lifetime_peak_mib());
  }
};

[[noreturn]] void die(const char* what, const lumapost::AppError& error) {
  std::fprintf(stderr, "%s failed: %s\n", what, lumapost::format_app_error(error).c_str());
  std::exit(1);
}

std::filesystem::path write_csv(const std::filesystem::path& dir) {
  const auto path = dir / "contacts.csv";
  std::ofstream out(path, std::ios::binary);
  out << "Name,Phone,Email,Tags,Note,Source,Segment\n";
  for (int i = 0; i < kRows; ++i) {
    out << "Person " << i << ",+6011" << (10'000'000 + i) << ",person" << i << "@example.com,imported;group "
        << i % 20 << "," << (i % 10 == 0 ? "Called about pricing" : "") << ",Source " << i % 5 << ",tier-" << i % 3
        << "\n";
  }
  return path;
}

std::unique_ptr<lumapost::AppState> open_state(const std::filesystem::path& file) {
  auto state = std::make_unique<lumapost::AppState>();
  auto database = lumapost::open_database(file, lumapost::SystemClock::instance());
  if (!database) die("open", database.error());
  state->db = std::move(*database);
  auto db = state->db->lock();
  if (!db->execute("INSERT INTO contact_custom_field_definitions (id,workspace_id,field_key,label,field_type) "
                   "VALUES ('f-segment','local','segment','Segment','text')")) {
    std::abort();
  }
  return state;
}

// Calls headless list_contact_import_sessions every 20 ms while the job writes, as the import
// page polls, and prints the call times when stopped.
class SessionListProbe {
 public:
  explicit SessionListProbe(lumapost::AppState& state)
      : runner_(lumapost::CommandEnv{&state, nullptr, nullptr, false}), server_(runner_, kToken) {
    auto port = server_.bind(0);
    if (!port) std::abort();
    serving_ = std::thread([this] { (void)server_.serve(); });
    while (!server_.is_running()) std::this_thread::yield();
    polling_ = std::thread([this, port = *port] { poll(port); });
  }
  ~SessionListProbe() {
    done_ = true;
    polling_.join();
    server_.stop();
    serving_.join();
    std::sort(ms_.begin(), ms_.end());
    if (ms_.empty()) return;
    const auto at = [&](double q) { return ms_[static_cast<std::size_t>(q * static_cast<double>(ms_.size() - 1))]; };
    std::printf("%-28s %8zu calls p50 %.1f ms  p99 %.1f ms  max %.1f ms  (%d not answered 200)\n",
                "  list sessions meanwhile", ms_.size(), at(0.5), at(0.99), ms_.back(), failed_);
  }

 private:
  static constexpr const char* kToken = "bench-token";
  void poll(std::uint16_t port) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_read_timeout(60);
    const httplib::Headers headers{{"Authorization", std::string("Bearer ") + kToken}};
    while (!done_) {
      const auto began = Clock::now();
      auto reply = client.Post("/invoke/list_contact_import_sessions", headers, "{}", "application/json");
      if (!reply || reply->status != 200) ++failed_;
      ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  lumapost::CommandRunner runner_;
  lumapost::HeadlessServer server_;
  std::atomic<bool> done_{false};
  int failed_ = 0;
  std::vector<double> ms_;
  std::thread serving_;
  std::thread polling_;
};

const imports::TextMap kMapping = {{"display_name", "Name"}, {"phone", "Phone"}, {"email", "Email"},
                                   {"tags", "Tags"},         {"note", "Note"},   {"lead_source", "Source"},
                                   {"custom:segment", "Segment"}};

// The same contacts, phones, memberships and notes by set-based SQL through the same triggers.
constexpr char kRawInsert[] = R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @LAST@)
INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, email, currency_code, consent_state,
                      source_id, created_at, updated_at, is_incomplete)
SELECT printf('c%08d', i), 'local', 'Person', i, 'Person ' || i, 'person' || i || '@example.com', 'MYR', 'unknown',
       'source-import', 1, 1, 0 FROM n;
INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, created_at)
SELECT 'p' || id, id, 'phone', '+6011' || (10000000 + rowid), '+6011' || (10000000 + rowid), 1, 1 FROM contacts;
INSERT INTO tags (id, workspace_id, name, color, created_at) VALUES ('t-all', 'local', 'imported', '#16a34a', 1);
INSERT INTO contact_tags (contact_id, tag_id, created_at) SELECT id, 't-all', 1 FROM contacts;
INSERT INTO notes (id, workspace_id, entity_type, entity_id, note_type, body, is_pinned, created_at, updated_at)
SELECT 'n' || id, 'local', 'contact', id, 'general', 'Called about pricing', 0, 1, 1 FROM contacts WHERE rowid % 10 = 0;
COMMIT;
)sql";

// The raw insert for kRows contacts.
std::string raw_insert_sql() {
  std::string sql = kRawInsert;
  const std::string_view mark = "@LAST@";
  sql.replace(sql.find(mark), mark.size(), std::to_string(kRows - 1));
  return sql;
}

std::string stage_file(lumapost::AppState& state, const std::filesystem::path& csv) {
  Step step{"stage"};
  auto staged = imports::stage_import_file(*state.db, *state.clock, csv);
  if (!staged) die("stage", staged.error());
  return staged->session.id;
}

void prepare_file(lumapost::AppState& state, const std::string& session, const char* policy, const char* label) {
  Step step{label};
  auto prepared =
      imports::prepare_import_rows(*state.db, *state.clock, imports::PrepareImportInput{session, kMapping, policy});
  if (!prepared) die("prepare", prepared.error());
}

void preview_page(lumapost::AppState& state, const std::string& session, const char* filter, std::int64_t page) {
  const auto began = Clock::now();
  auto preview = imports::preview_import_rows(
      *state.db,
      imports::ImportPreviewQuery{session, filter ? std::optional<std::string>(filter) : std::nullopt, page, 50});
  if (!preview) die("preview", preview.error());
  std::printf("preview %-9s page %-5lld %8.2f ms (%zu of %lld rows)\n", filter ? filter : "all",
              static_cast<long long>(page), lumapost::bench::elapsed_ms(began), preview->rows.size(),
              static_cast<long long>(preview->total));
}

double run_pipeline(lumapost::AppState& state, const std::filesystem::path& csv, const char* policy) {
  const auto& clock = *state.clock;
  const auto began = Clock::now();
  const std::string session = stage_file(state, csv);
  prepare_file(state, session, policy, "prepare");
  std::string job;
  {
    Step step{"start"};
    auto started = imports::queue_contact_import(*state.db, clock, imports::StartImportInput{session, true, false});
    if (!started) die("start", started.error());
    job = started->job_id;
    auto db = state.db->lock();
    if (!db->execute("UPDATE jobs SET status='running',lease_owner='bench',lease_until=9 WHERE id='" + job + "'")) {
      std::abort();
    }
  }
  {
    Step step{"write"};
    SessionListProbe probe(state);
    const int set_based_before = imports::set_based_import_batches_for_testing();
    auto written = imports::write_contact_import_batches(state, job, session);
    if (!written || *written != imports::ImportRunEnd::kCompleted) std::abort();
    std::printf("%-28s %8d of %lld\n", "  batches written set-based",
                imports::set_based_import_batches_for_testing() - set_based_before,
                static_cast<long long>((kRows + imports::kImportBatchSize - 1) / imports::kImportBatchSize));
  }
  const double total = std::chrono::duration<double>(Clock::now() - began).count();
  std::printf("%-28s %8.2f s   (policy %s)\n", "pipeline", total, policy);
  return total;
}

void run_prepare_only(const std::filesystem::path& dir, const std::filesystem::path& csv) {
  auto state = open_state(dir / "prepare.sqlite3");
  prepare_file(*state, stage_file(*state, csv), "skip", "prepare (no contacts)");
  {
    Step step{"raw SQL insert (contacts)"};
    if (!state->db->lock()->execute_script(raw_insert_sql())) std::abort();
  }
  const std::string session = stage_file(*state, csv);
  prepare_file(*state, session, "update", "prepare update (100k)");
  for (const char* filter : {static_cast<const char*>(nullptr), "existing"}) {
    preview_page(*state, session, filter, 1);
    preview_page(*state, session, filter, kRows / 50);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each step's line as it ends, also into a pipe
  const auto dir = std::filesystem::temp_directory_path() / ("lumapost-import-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto csv = write_csv(dir);
  std::printf("import of %d rows (%.1f MB CSV)\n", kRows, static_cast<double>(std::filesystem::file_size(csv)) / 1e6);
  if (argc > 1 && std::string_view(argv[1]) == "prepare") {
    run_prepare_only(dir, csv);
  } else {
    auto state = open_state(dir / "import.sqlite3");
    run_pipeline(*state, csv, "skip");
    {
      auto raw = open_state(dir / "raw.sqlite3");
      Step step{"raw SQL insert (same rows)"};
      if (!raw->db->lock()->execute_script(raw_insert_sql())) std::abort();
    }
    run_pipeline(*state, csv, "update");
  }
  std::filesystem::remove_all(dir);
  return 0;
}
