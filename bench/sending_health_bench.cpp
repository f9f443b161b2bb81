// The sending-health list over a full register: 20 accounts and 100,000 recorded attempts, half
// of them inside the 24-hour window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "application/app_state.h"
#include "application/sending_health/sending_health.h"

namespace lumapost {
namespace {

// Every call returns the same instant, so the seeded attempt times and the list's 24-hour window
// are measured from one fixed now.
class FixedClock final : public Clock {
 public:
  std::int64_t now_ms() const override { return 1'767'225'600'000; }
};

constexpr int kAccounts = 20;
constexpr int kAttempts = 100'000;

// The benchmark cannot run on partial data, so any failed insert stops the process.
void must(const Status& status) {
  if (!status) std::abort();
}

std::unique_ptr<AppState> seeded_state() {
  auto state = std::make_unique<AppState>();
  // The clock is set first because the database is opened with it and seeding reads now from it.
  state->clock = std::make_shared<FixedClock>();
  auto db = open_database(":memory:", *state->clock);
  if (!db) std::abort();
  state->db = std::move(*db);
  const std::int64_t now = state->clock->now_ms();
  auto c = state->db->lock();
  auto tx = db::Transaction::begin(*c);
  if (!tx) std::abort();
  // Each account gets one campaign, "c-acc-N", which the recipients below point at.
  for (int a = 0; a < kAccounts; ++a) {
    const std::string id = "acc-" + std::to_string(a);
    auto account = c->prepare(
        "INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, "
        "created_at, updated_at) VALUES (?, 'local', 'n', 'meta_cloud', 'connected', ?, ?)");
    if (!account) std::abort();
    account->bind(1, id).bind(2, a).bind(3, a);
    must(account->run());
    auto campaign = c->prepare(
        "INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at) "
        "VALUES (?, 'local', ?, 'c', 'completed', 1, 1)");
    if (!campaign) std::abort();
    campaign->bind(1, "c-" + id).bind(2, id);
    must(campaign->run());
  }
  auto recipient = c->prepare(
      "INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status) "
      "VALUES (?, ?, ?, 'opted_in', 'sent')");
  auto attempt = c->prepare(
      "INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, attempted_at) "
      "VALUES (?, ?, ?, 1, ?, ?)");
  if (!recipient || !attempt) std::abort();
  // Attempts go round-robin over the accounts (i = 45 goes to c-acc-5), so each account has 5,000,
  // half inside the window; every seventh fails (i = 14 is recent and failed, i = 21 is two days
  // old and failed).
  for (int i = 0; i < kAttempts; ++i) {
    const std::string r = "r" + std::to_string(i);
    recipient->reset();
    recipient->bind(1, r).bind(2, "c-acc-" + std::to_string(i % kAccounts)).bind(3, r);
    must(recipient->run());
    attempt->reset();
    // Every other attempt is two days old, outside the window.
    const std::int64_t at = i % 2 == 0 ? now - 1000 : now - 2 * 86'400'000LL;
    attempt->bind(1, "a" + r).bind(2, r).bind(3, "k" + r).bind(4, i % 7 == 0 ? "failed" : "sent").bind(5, at);
    must(attempt->run());
  }
  // All 200,040 rows are written in this one transaction.
  must(tx->commit());
  return state;
}

void BM_ListAccountSendingHealth(benchmark::State& bench) {
  // Seeding happens before the loop, so only the list call is measured.
  auto state = seeded_state();
  for (auto _ : bench) {
    auto list = list_account_sending_health_assessments(*state);
    // One assessment per account is expected; anything else aborts the process.
    if (!list || list->size() != kAccounts) std::abort();
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_ListAccountSendingHealth)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumapost

BENCHMARK_MAIN();
