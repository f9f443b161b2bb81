// The duplicate review over 100,000 contacts holding 1,000 duplicate pairs (500 sharing a phone,
// 500 sharing an e-mail that differs in case), each contact with one phone and one e-mail and
// every 50th in the trash: p50/p95 of list_duplicate_pairs page 1 of 25 (target <= 2 s), which
// counts every pair, reads one page and loads 50 candidates. No ANALYZE: the program never runs
// one, so the planner works from the schema alone, as it does for users.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "application/imports/duplicate_pairs.h"
#include "bench/support/bench_support.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace {

constexpr std::int64_t kPairs = 1'000;

// Contacts 2k and 2k+1 below 1,000 share a phone; those from 1,000 to 1,999 share an e-mail.
// Trashed contacts sit above 2,000, so they break no pair. One INSERT ... SELECT per table, as
// the search-index triggers flush a segment per statement.
constexpr char kSeed[] = R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, email, created_at, updated_at,
                      deleted_at)
SELECT printf('c%06d', i), 'local', 'First' || i, 'Last', 'First' || i || ' Last',
       CASE WHEN i BETWEEN 1000 AND 1999 AND i % 2 = 1 THEN printf('USER%06d@X.COM', i - 1)
            ELSE printf('user%06d@x.com', i) END,
       1000 + i, 1000 + i, CASE WHEN i > 2000 AND i % 50 = 0 THEN 5 END FROM n;
INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary,
                                 created_at)
SELECT 'i' || substr(id, 2), id, 'phone', '0' || substr(id, 2),
       printf('+601%08d', CASE WHEN rowid <= 1000 THEN (rowid - 1) - (rowid - 1) % 2 ELSE rowid - 1 END), 1, 1
FROM contacts ORDER BY rowid;
COMMIT;
)sql";

lumapost::Database& database() { return lumapost::bench::seeded_once(kSeed); }

void BM_ListDuplicatePairsFirstPage(benchmark::State& state) {
  lumapost::Database& db = database();
  lumapost::bench::time_each_call(
      state, [&] { return lumapost::imports::list_duplicate_pairs(db, 1, 25); },
      [](const auto& page) { return page && page->total == kPairs && page->data.size() == 25; },
      "list_duplicate_pairs failed or miscounted");
}

BENCHMARK(BM_ListDuplicatePairsFirstPage)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
