// The campaign list and report over the commands, as the pages call them:
//   - list_campaigns page 1 of 50 over 25 campaigns of 10,000 recipients each (the campaigns page
//     polls it every 2 s while the send runner waits for the same lock; target p95 <= 50 ms);
//   - get_campaign_report page 1 of 100 of a 50,000-recipient campaign (target p95 <= 100 ms).
// A fifth of the recipients failed with one of 40 codes, so the last-error-code and error-count
// reads meet many coded rows. No ANALYZE: the program never runs one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "application/app_state.h"
#include "bench/support/bench_support.h"
#include "commands/invoke.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace {

// Campaign k0..k24 hold 10,000 recipients each, "big" 50,000; each with 25 finished runs.
constexpr char kSeed[] = R"sql(
BEGIN;
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at,
                                updated_at) VALUES ('account-1', 'local', 'Shop', 'meta_cloud', 'connected', 1, 1);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 24)
INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, started_at)
SELECT 'k' || i, 'local', 'account-1', 'Campaign ' || i, 'running', 1, 100 + i, 1 FROM n;
INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, started_at)
VALUES ('big', 'local', 'account-1', 'Big', 'running', 1, 50, 1);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 249999)
INSERT INTO campaign_recipients (id, campaign_id, display_name, destination_normalized, consent_snapshot, status,
                                 attempt_count, last_error_code, final_checked_at)
SELECT printf('r%07d', i), 'k' || (i / 10000), 'Name ' || (i % 997), printf('+6012%08d', i), 'opted_in',
       CASE i % 5 WHEN 0 THEN 'failed' WHEN 1 THEN 'pending' ELSE 'acknowledged' END, 1,
       CASE WHEN i % 5 = 0 THEN 'E' || (i % 40) END, i FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49999)
INSERT INTO campaign_recipients (id, campaign_id, display_name, destination_normalized, consent_snapshot, status,
                                 attempt_count, last_error_code, final_checked_at)
SELECT printf('b%07d', i), 'big', 'Name ' || (i % 997), printf('+6013%08d', i), 'opted_in',
       CASE i % 5 WHEN 0 THEN 'failed' WHEN 1 THEN 'pending' ELSE 'acknowledged' END, 1,
       CASE WHEN i % 5 = 0 THEN 'E' || (i % 40) END, i FROM n;
INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, attempted_at)
SELECT 'a' || id, id, 'campaign:' || id || ':1', 1, 'accepted', 1 FROM campaign_recipients;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25)
INSERT INTO campaign_run_reports (id, campaign_id, run_number, status, completed_at)
SELECT c.id || '-' || n.i, c.id, n.i, 'completed', n.i FROM campaigns c, n;
COMMIT;
)sql";

lumapost::AppState& app() {
  static std::unique_ptr<lumapost::AppState> state = [] {
    auto s = std::make_unique<lumapost::AppState>();
    s->db = lumapost::bench::open_seeded_database(kSeed);
    return s;
  }();
  return *state;
}

void timed_command(benchmark::State& state, const char* command, const char* args, const char* must_hold) {
  lumapost::AppState& s = app();
  const lumapost::CommandEnv env{&s, nullptr, nullptr, true};
  lumapost::bench::time_each_call(
      state, [&] { return lumapost::invoke_command(env, command, args); },
      [&](const lumapost::InvokeReply& reply) {
        return reply.kind == lumapost::InvokeReply::Kind::kResult && reply.json.find(must_hold) != std::string::npos;
      },
      [](const lumapost::InvokeReply& reply) { return reply.json.substr(0, 200); });
}

void BM_ListCampaigns(benchmark::State& state) {
  timed_command(state, "list_campaigns", R"({"query":{"page":1,"pageSize":50}})", R"("total":26)");
}

void BM_GetCampaignReport(benchmark::State& state) {
  timed_command(state, "get_campaign_report", R"({"query":{"campaignId":"big","page":1,"pageSize":100}})",
                R"("recipientTotal":50000)");
}

BENCHMARK(BM_ListCampaigns)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_GetCampaignReport)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
