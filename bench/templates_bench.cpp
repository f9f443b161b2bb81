// The template list over 10,000 templates spread over 5 accounts (with a share of account-less
// and archived ones): p50/p95 of page 1 for one account, with the category list and the total
// (target <= 50 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "application/templates/template_listing.h"
#include "bench/support/bench_support.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace {

namespace templates = lumapost::templates;

// One INSERT ... SELECT writes the templates; every tenth has no account, every 25th is archived.
constexpr char kSeed[] = R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at,
                                updated_at)
SELECT 'acc-' || i, 'local', 'Account ' || i, 'meta_cloud', 'connected', 1, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)
INSERT INTO message_templates (id, workspace_id, account_id, name, category, body, variables_json, created_at,
                               updated_at, archived_at)
SELECT printf('t%06d', i), 'local', CASE WHEN i % 10 = 0 THEN NULL ELSE 'acc-' || (i % 5 + 1) END,
       printf('template_%06d', i), printf('Category %02d', i % 40), 'Hello {{first_name}}, order ' || i,
       '["first_name"]', 1000 + i, 1000 + i, CASE WHEN i % 25 = 0 THEN 5000 + i END FROM n;
COMMIT;
ANALYZE;
)sql";

lumapost::Database& database() { return lumapost::bench::seeded_once(kSeed); }

void BM_ListTemplatesFirstPageOfOneAccount(benchmark::State& state) {
  templates::ReplyTemplateQuery query;
  query.kind = "template";
  query.account_id = "acc-3";
  query.page = 1;
  query.page_size = 50;
  lumapost::Database& seeded = database();  // seeded before the clock starts
  lumapost::bench::time_each_call(
      state, [&] { return templates::query_reply_templates(seeded, query); },
      [](const auto& page) { return page && page->data.size() == 50 && !page->categories.empty(); },
      "query_reply_templates failed or returned a short page");
}

BENCHMARK(BM_ListTemplatesFirstPageOfOneAccount)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
