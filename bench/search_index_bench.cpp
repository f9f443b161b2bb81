// Contact search triggers at scale: inserts N contacts, then updates each once, through the real
// triggers of a fully migrated database, and reports rows per second for the first and the last
// 10% of each phase. The cost per row must not grow with the table size.
//
// The "entity_id lookup" variant swaps in triggers that find the entry by its unindexed entity id
// (the form before the rowid map) on a smaller table, to show the growth that the map removes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "domain/clock.h"
#include "domain/ids.h"
#include "infrastructure/database/database.h"

namespace lumapost {
namespace {

constexpr std::string_view kEntityIdTriggers = R"sql(
DROP TRIGGER contacts_search_update;
CREATE TRIGGER contacts_search_update AFTER UPDATE ON contacts BEGIN
  DELETE FROM search_index WHERE entity_type = 'contact' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', new.id, new.display_name, coalesce(new.email, ''),
    trim(coalesce(new.first_name, '') || ' ' || coalesce(new.last_name, '') || ' ' || coalesce(new.job_title, ''))
  WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
END;
)sql";

using Seconds = std::chrono::duration<double>;

// Runs `step(i)` for i in [0, rows) in transactions of 1,000 and returns the seconds spent on the
// first and on the last `window` rows.
template <typename Step>
std::pair<double, double> timed_phase(db::Connection& c, std::int64_t rows, std::int64_t window, Step step) {
  double first = 0, last = 0;
  for (std::int64_t start = 0; start < rows; start += 1000) {
    const auto begin = std::chrono::steady_clock::now();
    if (!c.execute("BEGIN")) throw std::runtime_error("begin");
    for (std::int64_t i = start; i < start + 1000 && i < rows; ++i) step(i);
    if (!c.execute("COMMIT")) throw std::runtime_error("commit");
    const double spent = Seconds(std::chrono::steady_clock::now() - begin).count();
    if (start < window) first += spent;
    if (start >= rows - window) last += spent;
  }
  return {first, last};
}

void run(benchmark::State& state, bool entity_id_triggers) {
  const std::int64_t rows = state.range(0);
  const std::int64_t window = rows / 10;
  const auto folder = std::filesystem::temp_directory_path() / ("lumapost-bench-" + new_uuid_v7());
  for (auto _ : state) {
    auto opened = open_database(folder / "lumapost.db", SystemClock::instance());
    if (!opened) {
      state.SkipWithError("open failed");
      break;
    }
    auto c = (*opened)->lock();
    if (entity_id_triggers && !c->execute_script(kEntityIdTriggers)) {
      state.SkipWithError("trigger swap failed");
      break;
    }
    auto insert = c->prepare(
        "INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, job_title, email, created_at, "
        "updated_at) VALUES (?1, 'local', ?2, 'Tan', ?2 || ' Tan', 'Buyer', ?2 || '@example.com', 1, 1)");
    auto update = c->prepare("UPDATE contacts SET job_title = 'Owner', updated_at = 2 WHERE id = ?1");
    if (!insert || !update) {
      state.SkipWithError("prepare failed");
      break;
    }
    const auto id = [](std::int64_t i) { return "contact-" + std::to_string(i); };
    const auto [insert_first, insert_last] = timed_phase(*c, rows, window, [&](std::int64_t i) {
      insert->reset();
      if (!insert->bind(1, id(i)).bind(2, "Name" + std::to_string(i)).run()) throw std::runtime_error("insert");
    });
    const auto [update_first, update_last] = timed_phase(*c, rows, window, [&](std::int64_t i) {
      update->reset();
      if (!update->bind(1, id(i)).run()) throw std::runtime_error("update");
    });
    state.counters["insert_first_rows_per_s"] = static_cast<double>(window) / insert_first;
    state.counters["insert_last_rows_per_s"] = static_cast<double>(window) / insert_last;
    state.counters["update_first_rows_per_s"] = static_cast<double>(window) / update_first;
    state.counters["update_last_rows_per_s"] = static_cast<double>(window) / update_last;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void BM_ContactSearchTriggers(benchmark::State& state) { run(state, false); }
void BM_ContactSearchTriggersEntityIdLookup(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_ContactSearchTriggers)->Arg(100'000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ContactSearchTriggersEntityIdLookup)->Arg(20'000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumapost

BENCHMARK_MAIN();
