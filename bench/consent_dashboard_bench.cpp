// The consent page's one read over 100,000 consent records, 10,000 suppression entries (a tenth
// of them lifted) and 100,000 contacts: p50/p95 of load_consent_dashboard page 1 of 50, with and
// without lifted entries (target <= 200 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "application/consent/dashboard.h"
#include "bench/support/bench_support.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace {

namespace consent = lumapost::consent;

// Contacts are written by one INSERT ... SELECT: the search-index triggers flush a segment per
// statement, so a row-by-row loop would spend most of the set-up there.
constexpr char kSeed[] = R"sql(
BEGIN;
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at,
                                updated_at)
VALUES ('account-1', 'local', 'Main', 'meta_cloud', 'connected', 1, 1),
       ('account-2', 'local', 'Second', 'meta_cloud', 'connected', 1, 1);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO contacts (id, workspace_id, display_name, consent_state, created_at, updated_at, deleted_at)
SELECT printf('c%08d', i), 'local', 'Contact ' || i,
       CASE i % 3 WHEN 0 THEN 'unknown' WHEN 1 THEN 'opted_in' ELSE 'opted_out' END,
       1000 + i, 1000 + i, CASE WHEN i % 50 = 0 THEN 5 END FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO consent_records (id, contact_id, account_id, normalized_destination, state, source, recorded_at,
                             provenance_json)
SELECT printf('r%08d', i), printf('c%08d', i), CASE WHEN i % 2 = 0 THEN 'account-1' ELSE 'account-2' END,
       printf('+60%09d', i), CASE i % 3 WHEN 0 THEN 'unknown' WHEN 1 THEN 'opted_in' ELSE 'opted_out' END,
       'manual', 1000000 + i / 3, '{"detail":null}' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)
INSERT INTO suppression_entries (id, account_id, normalized_destination, reason, source, created_at, removed_at,
                                 contact_id, updated_at)
SELECT printf('s%08d', i), 'account-1', printf('+60%09d', i * 10),
       CASE i % 3 WHEN 0 THEN 'opt_out' WHEN 1 THEN 'do_not_contact' ELSE 'hard_failure' END, 'manual',
       2000 + i, CASE WHEN i % 10 = 0 THEN 3000 + i END, printf('c%08d', i * 10), 2000 + i FROM n;
COMMIT;
ANALYZE;
)sql";

lumapost::Database& database() { return lumapost::bench::seeded_once(kSeed); }

void BM_ConsentDashboardFirstPage(benchmark::State& state) {
  const bool include_removed = state.range(0) != 0;
  lumapost::Database& seeded = database();  // seeded before the first timed call
  lumapost::bench::time_each_call(
      state, [&] { return consent::load_consent_dashboard(seeded, {1, 50, include_removed}); },
      [&](const auto& dashboard) {
        return dashboard && dashboard->consent_records.size() == 50 && dashboard->suppressions.size() == 50 &&
               dashboard->total_consent_records == 100'000 &&
               dashboard->total_suppressions == (include_removed ? 10'000 : 9'000);
      },
      "load_consent_dashboard failed or miscounted");
}

BENCHMARK(BM_ConsentDashboardFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
