// The occasions page's upcoming list: list_upcoming_occasions with `days` 30 and 90 over ten active
// rules (four on the birthday, three on the creation date, three on a custom date) and 100,000
// active contacts, each with a phone and every date spread over the year, so each rule finds about
// 274 contacts a day. Targets on 2 cores: <= 1 s for 30 days (the page loads it every time it
// opens), <= 2 s for 90. Printed with each: the occurrences listed and peak memory. The rules on
// one date key share one candidate query for all their days (a query per rule and day scanned the
// contacts 300 or 900 times), and only the page asked for is built into records.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "application/app_state.h"
#include "bench/support/bench_support.h"
#include "commands/invoke.h"

namespace {

// One INSERT ... SELECT per table: the contact search triggers flush once per statement.
constexpr char kSeed[] = R"sql(
BEGIN;
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at,
                                updated_at) VALUES ('account-1', 'local', 'Shop', 'meta_cloud', 'connected', 1, 1);
INSERT INTO message_templates (id, workspace_id, account_id, name, category, body, language_code, review_status,
                               created_at, updated_at)
VALUES ('template-1', 'local', 'account-1', 'birthday_wishes', 'marketing', 'Happy day', 'en_US', 'reviewed', 1, 1);
INSERT INTO contact_custom_field_definitions (id, workspace_id, field_key, label, field_type)
VALUES ('field-date', 'local', 'anniversary', 'Anniversary', 'date');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, consent_state, birthday, created_at,
                      updated_at)
SELECT printf('c%08d', i), 'local', 'First' || i, 'Last', 'First' || i || ' Last', 'opted_in',
       date('1990-01-01', '+' || (i % 365) || ' days'),
       1704067200000 + ((i * 7) % 365) * 86400000 + 43200000, 1 FROM n;
INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, created_at)
SELECT 'p' || id, id, 'phone', 'x', printf('+6012%08d', rowid), 1, 1 FROM contacts;
INSERT INTO contact_custom_field_values (contact_id, field_definition_id, value_json, updated_at)
SELECT id, 'field-date', '"' || date('1985-01-01', '+' || ((rowid * 11) % 365) || ' days') || '"', 1 FROM contacts;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9)
INSERT INTO occasion_rules (id, workspace_id, account_id, name, occasion_type, date_field_key, default_template_id,
                            consent_states_json, send_time, time_zone, status, next_run_at, created_at, updated_at)
SELECT 'rule-' || i, 'local', 'account-1', 'Rule ' || i,
       CASE WHEN i < 4 THEN 'birthday' WHEN i < 7 THEN 'anniversary' ELSE 'custom_date' END,
       CASE WHEN i < 4 THEN 'birthday' WHEN i < 7 THEN 'created_at' ELSE 'custom:field-date' END,
       'template-1', '[]', printf('%02d:30', 8 + i), 'Asia/Kuala_Lumpur', 'active', 1, 1, i FROM n;
COMMIT;
ANALYZE;
)sql";

lumapost::AppState& app() {
  static const std::unique_ptr<lumapost::AppState> state = [] {
    auto s = std::make_unique<lumapost::AppState>();
    s->db = lumapost::bench::open_seeded_database(kSeed);
    return s;
  }();
  return *state;
}

void BM_ListUpcomingOccasions(benchmark::State& state) {
  const std::string args = R"({"query":{"days":)" + std::to_string(state.range(0)) + R"(,"page":1,"pageSize":50}})";
  // Seeded before the timed loop: the 100,000 contacts take longer to write than a list to read.
  const lumapost::CommandEnv env{&app()};
  std::int64_t total = 0;
  for (auto _ : state) {
    const auto reply = lumapost::invoke_command(env, "list_upcoming_occasions", args);
    if (reply.kind != lumapost::InvokeReply::Kind::kResult) {
      state.SkipWithError(reply.json.c_str());
      return;
    }
    total = nlohmann::json::parse(reply.json)["total"].get<std::int64_t>();
  }
  state.counters["occurrences"] = static_cast<double>(total);
  state.counters["peak_MiB"] = lumapost::bench::lifetime_peak_mib();
}

BENCHMARK(BM_ListUpcomingOccasions)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
