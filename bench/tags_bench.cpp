// Tag list and membership changes over 100,000 contacts that all carry one tag (the state after a
// large import): p50/p95 of list_tags page 1 with usage counts (target <= 100 ms), and the time of
// one change of 500 memberships with the number of commits it makes (target: exactly 1).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "application/collections/membership.h"
#include "application/collections/tags.h"
#include "bench/support/bench_support.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/sqlite.h"

namespace {

namespace collections = lumapost::collections;
namespace db = lumapost::db;

constexpr int kContacts = 100'000;

// Contacts are written by one INSERT ... SELECT: the search-index triggers flush a segment per
// statement, so a row-by-row loop would spend most of the set-up there.
constexpr char kSeed[] = R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, consent_state, source_id,
                      created_at, updated_at, deleted_at)
SELECT printf('c%08d', i), 'local', 'First' || i, 'Last', 'First' || i || ' Last', 'unknown', 'source-import',
       1000 + i, 1000 + i, CASE WHEN i % 50 = 0 THEN 5 END FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59)
INSERT INTO tags (id, workspace_id, name, color, created_at)
SELECT printf('tag-%03d', i), 'local', printf('Tag %03d', i), '#16a34a', 1 FROM n;
INSERT INTO contact_tags (contact_id, tag_id, created_at) SELECT id, 'tag-000', 1 FROM contacts;
INSERT INTO contact_tags (contact_id, tag_id, created_at) SELECT id, 'tag-001', 1 FROM contacts WHERE rowid % 10 = 0;
COMMIT;
ANALYZE;
)sql";

lumapost::Database& database() { return lumapost::bench::seeded_once(kSeed); }

int count_commit(void* commits) {
  ++*static_cast<int*>(commits);
  return 0;  // let the commit go ahead
}

void BM_ListTagsFirstPageWithCounts(benchmark::State& state) {
  auto locked = database().lock();
  lumapost::bench::time_each_call(
      state,
      [&] {
        return collections::list_tag_page(*locked,
                                          {.search = "", .include_archived = false, .page = 1, .page_size = 25});
      },
      [](const auto& page) {
        return page && !page->data.empty() && page->data[0].usage_count == kContacts - kContacts / 50;
      },
      "list_tag_page failed or miscounted");
}

void BM_Change500Memberships(benchmark::State& state) {
  auto locked = database().lock();
  db::Connection& connection = *locked;
  std::vector<std::string> ids;
  for (int i = 0; i < 500; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "c%08d", i * 37);
    ids.emplace_back(id);
  }
  int commits = 0;
  sqlite3_commit_hook(connection.handle(), &count_commit, &commits);
  std::vector<double> ms;
  int calls = 0;
  for (auto _ : state) {
    const std::string action = calls++ % 2 == 0 ? "add" : "remove";
    const auto start = std::chrono::steady_clock::now();
    auto changed = collections::change_collection_membership(
        connection, collections::CollectionKind::kTag, {"tag-002", ids, action, true},
        lumapost::SystemClock::instance());
    ms.push_back(lumapost::bench::elapsed_ms(start));
    if (!changed) {
      state.SkipWithError("change_collection_membership failed");
      break;
    }
  }
  sqlite3_commit_hook(connection.handle(), nullptr, nullptr);
  state.counters["commits_per_change"] = static_cast<double>(commits) / calls;
  lumapost::bench::report_percentiles(state, std::move(ms));
}

BENCHMARK(BM_ListTagsFirstPageWithCounts)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Change500Memberships)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
