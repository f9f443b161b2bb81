// The campaign wizard's audience work over 100,000 active contacts, each with a phone, three
// tags and five custom values:
//   - resolving an all_contacts source whose tag filter keeps 50,000 (target <= 1 s on 2 cores);
//   - preview_campaign over those 50,000, from the command to the reply, with the resolution and
//     the rest (classification, buckets, rendering, summary, reply) apart, and the reply size
//     (targets: the rest <= 200 ms, at most 100 recipients in the reply);
//   - finalize_campaign of a selected_contacts campaign of 50,000 contacts, whole and the
//     snapshot transaction's lock hold (target <= 5 s, one commit).
// Peak memory (maximum resident set) is printed with each, and the resolution's page faults.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "application/app_state.h"
#include "application/campaigns/audience/audience_resolution.h"
#include "application/campaigns/drafts/draft_store.h"
#include "application/campaigns/finalize/campaign_finalization.h"
#include "application/campaigns/finalize/snapshot_writer.h"
#include "application/campaigns/preview/campaign_preview.h"
#include "bench/support/bench_support.h"
#include "commands/invoke.h"
#include "domain/clock.h"
#include "fakes/scripted_transport.h"
#include "support/campaign_drafts.h"
#include "infrastructure/database/database.h"

namespace {

namespace campaigns = lumapost::campaigns;

// One INSERT ... SELECT per table: the contact search triggers flush once per statement.
constexpr char kSeed[] = R"sql(
BEGIN;
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at,
                                updated_at) VALUES ('account-1', 'local', 'Shop', 'meta_cloud', 'connected', 1, 1);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, consent_state, created_at, updated_at)
SELECT printf('c%08d', i), 'local', 'First' || i, 'Last', 'First' || i || ' Last', 'opted_in', 1, 1 FROM n;
INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, created_at)
SELECT 'p' || id, id, 'phone', 'x', printf('+6012%08d', rowid), 1, 1 FROM contacts;
INSERT INTO tags (id, workspace_id, name, created_at) VALUES ('all', 'local', 'All', 1), ('half', 'local', 'Half', 1),
  ('other', 'local', 'Other', 1), ('rest', 'local', 'Rest', 1);
INSERT INTO contact_tags (contact_id, tag_id, created_at) SELECT id, 'all', 1 FROM contacts;
INSERT INTO contact_tags (contact_id, tag_id, created_at)
SELECT id, CASE WHEN rowid % 2 = 0 THEN 'half' ELSE 'rest' END, 1 FROM contacts;
INSERT INTO contact_tags (contact_id, tag_id, created_at) SELECT id, 'other', 1 FROM contacts;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)
INSERT INTO contact_custom_field_definitions (id, workspace_id, field_key, label, field_type, sort_order)
SELECT 'd' || i, 'local', 'field' || i, 'Field ' || i, 'text', i FROM n;
INSERT INTO contact_custom_field_values (contact_id, field_definition_id, value_json, updated_at)
SELECT c.id, d.id, '"value ' || d.id || '"', 1 FROM contacts c, contact_custom_field_definitions d;
COMMIT;
ANALYZE;
)sql";

constexpr char kPreviewArgs[] =
    R"({"input":{"accountId":"account-1","name":"Bench","messageBody":"Hi {{first_name}}, {{custom.field1}}",)"
    R"("deliveryMode":"session_text","unknownConsentPolicy":"exclude","missingValueBehavior":"empty",)"
    R"("variantMode":"weighted","variants":[{"id":"va","name":"A","body":"A {{first_name}}","allocation":50},)"
    R"({"id":"vb","name":"B","body":"B {{custom.field2}}","allocation":50}],)"
    R"("source":{"sourceType":"all_contacts","entityId":null,"filters":{"tagIds":["half"]}}}})";

lumapost::AppState& app() {
  static std::unique_ptr<lumapost::AppState> state = [] {
    auto s = std::make_unique<lumapost::AppState>();
    s->db = lumapost::bench::open_seeded_database(kSeed);
    auto transport = std::make_shared<lumapost::testing::ScriptedTransport>();
    s->transports.emplace("meta_cloud", transport);
    return s;
  }();
  return *state;
}

campaigns::CampaignSourceInput half_source() {
  campaigns::CampaignSourceInput source;
  source.source_type = "all_contacts";
  source.filters.tag_ids = {"half"};
  return source;
}

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void BM_ResolveTaggedHalf(benchmark::State& state) {
  lumapost::AppState& seeded = app();  // seeded before the clock starts
  // Each resolution's rows are fresh memory; on these virtual machines its page faults are a
  // large part of the time, so they are counted beside it.
  const long faults_before = minor_faults();
  for (auto _ : state) {
    auto rows = campaigns::resolve_campaign_audience(seeded, "account-1", half_source());
    if (!rows || rows->size() != 50'000) {
      state.SkipWithError("resolution failed or miscounted");
      return;
    }
    benchmark::DoNotOptimize(rows);
  }
  state.counters["faults_per_resolve"] =
      static_cast<double>(minor_faults() - faults_before) / static_cast<double>(state.iterations());
  state.counters["peak_MiB"] = lumapost::bench::lifetime_peak_mib();
}

void BM_PreviewCampaignCommand(benchmark::State& state) {
  app();  // seeded before the clock starts
  double resolve_ms = 0;
  double whole_ms = 0;
  std::size_t reply_bytes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto rows = campaigns::resolve_campaign_audience(app(), "account-1", half_source());
    resolve_ms += lumapost::bench::elapsed_ms(start);
    benchmark::DoNotOptimize(rows);
    start = std::chrono::steady_clock::now();
    const auto reply = lumapost::invoke_command(lumapost::CommandEnv{&app()}, "preview_campaign", kPreviewArgs);
    whole_ms += lumapost::bench::elapsed_ms(start);
    if (reply.kind != lumapost::InvokeReply::Kind::kResult) {
      state.SkipWithError(reply.json.c_str());
      return;
    }
    reply_bytes = reply.json.size();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["resolve_ms"] = resolve_ms / n;
  state.counters["rest_ms"] = (whole_ms - resolve_ms) / n;
  state.counters["reply_bytes"] = static_cast<double>(reply_bytes);
  state.counters["peak_MiB"] = lumapost::bench::lifetime_peak_mib();
}

int count_commit(void* commits) {
  ++*static_cast<int*>(commits);
  return 0;
}

void BM_FinalizeSelectedContacts(benchmark::State& state) {
  campaigns::FinalizeCampaignInput input;
  input.safety_acknowledged = true;
  input.draft = lumapost::testing::session_text_draft(
      {.name = "Bench", .message_body = "Hi {{first_name}}", .source_type = "selected_contacts"});
  campaigns::CampaignDraftInput& d = input.draft;
  for (int i = 0; i < 100'000; i += 2) {
    char id[16];
    std::snprintf(id, sizeof id, "c%08d", i);  // as the seed's printf('c%08d', i)
    d.source.contact_ids.emplace_back(id);
  }
  int commits = 0;
  sqlite3_commit_hook((*app().db->lock()).handle(), &count_commit, &commits);
  for (auto _ : state) {
    commits = 0;
    auto summary = campaigns::finalize_campaign_snapshot(app(), input);
    if (!summary || summary->total_recipients != 50'000) {
      state.SkipWithError("finalisation failed or miscounted");
      return;
    }
  }
  sqlite3_commit_hook((*app().db->lock()).handle(), nullptr, nullptr);
  // The snapshot's own lock hold, measured apart over the same audience.
  auto rows = campaigns::resolve_campaign_audience(app(), "account-1", d.source);
  campaigns::CampaignVariantPlan plan;
  const auto classified = campaigns::classify_campaign_recipients(std::move(*rows), d, plan);
  auto saved = campaigns::persist_campaign_draft(app(), d, false);
  const campaigns::SnapshotPlan snapshot{saved->id, "bench-job", 1, 1, false, 0};
  const auto start = std::chrono::steady_clock::now();
  {
    auto db = app().db->lock();
    if (!campaigns::write_campaign_snapshot(*db, lumapost::SystemClock::instance(), snapshot, classified)) {
      state.SkipWithError("snapshot failed");
      return;
    }
  }
  state.counters["snapshot_lock_ms"] = lumapost::bench::elapsed_ms(start);
  // Every commit of one finalisation: the health check's, the draft save's and the snapshot's.
  state.counters["commits_per_finalize"] = commits;
  state.counters["peak_MiB"] = lumapost::bench::lifetime_peak_mib();
}

BENCHMARK(BM_ResolveTaggedHalf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviewCampaignCommand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FinalizeSelectedContacts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
