// One worker tick's occasion work over 100,000 contacts: ten rules due at once, one of them with
// 1,000 birthdays on the day in three template languages (ms, en_US, zh_CN), the other nine with
// the few hundred birthdays of their own day in one language. Each preparation (candidates,
// per-language campaigns with their snapshots and jobs, the run and rule updates) is timed on its
// own, as the worker runs them one after the other with no job in between. Target: <= 1 s per
// rule on 2 cores. Peak memory (maximum resident set) is printed too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "application/app_state.h"
#include "application/occasions/run_preparation.h"
#include "bench/support/bench_support.h"
#include "domain/clock.h"
#include "fakes/scripted_transport.h"

namespace {

// Monday 2026-01-05 09:00 in Asia/Kuala_Lumpur.
constexpr std::int64_t kDueAt = 1'767'574'800'000;

// Contacts 0..999 have their birthday on 01-05, in three languages; the rest spread over the
// 364 other days of the year. Rule r0 greets 01-05; rule rN (N = 1..9) greets the birthdays N days
// earlier (offset N), all in ms.
constexpr char kSeed[] = R"sql(
BEGIN;
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at,
                                updated_at) VALUES ('account-1', 'local', 'Shop', 'meta_cloud', 'connected', 1, 1);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, consent_state, birthday, language_code,
                      created_at, updated_at)
SELECT printf('c%08d', i), 'local', 'First' || i, 'Last', 'First' || i || ' Last', 'opted_in',
       CASE WHEN i < 1000 THEN '1990-01-05' ELSE date('1990-01-06', '+' || (i % 364) || ' days') END,
       CASE i % 3 WHEN 0 THEN 'ms' WHEN 1 THEN 'en-US' ELSE 'zh-CN' END, 1, 1 FROM n;
INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, created_at)
SELECT 'p' || id, id, 'phone', 'x', printf('+6012%08d', rowid), 1, 1 FROM contacts;
INSERT INTO message_templates (id, workspace_id, account_id, name, category, body, language_code, review_status,
                               created_at, updated_at) VALUES
  ('t-ms', 'local', 'account-1', 'birthday_wishes', 'marketing', 'Selamat hari jadi', 'ms', 'reviewed', 1, 1),
  ('t-en', 'local', 'account-1', 'birthday_wishes', 'marketing', 'Happy birthday', 'en_US', 'reviewed', 1, 1),
  ('t-zh', 'local', 'account-1', 'birthday_wishes', 'marketing', 'Happy birthday', 'zh_CN', 'reviewed', 1, 1),
  ('t-solo', 'local', 'account-1', 'greetings', 'marketing', 'Greetings', 'ms', 'reviewed', 1, 1);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9)
INSERT INTO occasion_rules (id, workspace_id, account_id, name, description, occasion_type, date_field_key,
                            default_template_id, match_preferred_language, tag_ids_json, excluded_tag_ids_json,
                            contact_ids_json, consent_states_json, send_offset_days, send_time, time_zone,
                            missed_run_policy, catch_up_hours, feb29_policy, status, next_run_at, created_at,
                            updated_at)
SELECT 'r' || i, 'local', 'account-1', 'Birthdays ' || i, '', 'birthday', 'birthday',
       CASE WHEN i = 0 THEN 't-ms' ELSE 't-solo' END, 1, '[]', '[]', '[]', '["opted_in"]', i, '09:00',
       'Asia/Kuala_Lumpur', 'catch_up', 24, 'feb_28', 'active', 1767574800000, 1, 1 FROM n;
COMMIT;
ANALYZE;
)sql";

// The clock of the preparations: the tick's time, a second after the rules came due.
class TickClock final : public lumapost::Clock {
 public:
  std::int64_t now_ms() const override { return kDueAt + 1'000; }
};

std::unique_ptr<lumapost::AppState> make_state() {
  static const TickClock clock;
  auto s = std::make_unique<lumapost::AppState>();
  s->db = lumapost::bench::open_seeded_database(kSeed, clock);
  s->clock = std::shared_ptr<const lumapost::Clock>(std::shared_ptr<const lumapost::Clock>{}, &clock);
  auto transport = std::make_shared<lumapost::testing::ScriptedTransport>();
  transport->caps = {true, true, true, true, false, false, false, false, false};
  s->transports.emplace("meta_cloud", transport);
  return s;
}

std::int64_t count(lumapost::AppState& state, const char* sql) {
  auto db = state.db->lock();
  auto statement = db->prepare(sql);
  if (!statement || !statement->step().value_or(false)) return -1;
  return statement->column_int64(0);
}

void BM_PrepareTenDueRules(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto app = make_state();
    state.ResumeTiming();
    const std::int64_t now = app->clock->now_ms();
    double slowest_ms = 0;
    for (const std::string id : {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}) {
      const auto start = std::chrono::steady_clock::now();
      const auto prepared = lumapost::occasions::prepare_occasion_run(*app, id, now);
      const double ms = lumapost::bench::elapsed_ms(start);
      if (!prepared) {
        state.SkipWithError(lumapost::format_app_error(prepared.error()).c_str());
        return;
      }
      state.counters[id + "_ms"] = ms;
      slowest_ms = std::max(slowest_ms, ms);
    }
    state.counters["slowest_ms"] = slowest_ms;
    state.counters["r0_campaigns"] = static_cast<double>(count(
        *app, "SELECT count(*) FROM occasion_run_campaigns m JOIN occasion_runs u ON u.id=m.run_id "
              "WHERE u.rule_id='r0'"));
    state.counters["r0_queued"] =
        static_cast<double>(count(*app, "SELECT queued_count FROM occasion_runs WHERE rule_id='r0'"));
    state.counters["recipients"] = static_cast<double>(count(*app, "SELECT count(*) FROM campaign_recipients"));
  }
  state.counters["peak_MiB"] = lumapost::bench::lifetime_peak_mib();
}

BENCHMARK(BM_PrepareTenDueRules)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
