// Contact list and search latency over 100,000 generated contacts: p50 and p95 over varied
// queries (targets: list page p95 <= 20 ms, search p95 <= 50 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "application/contacts/contact_listing.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/sqlite.h"

namespace {

using lumapost::contacts::ContactQuery;
namespace db = lumapost::db;

constexpr int kContacts = 100'000;
constexpr const char* kFirst[] = {"Ana", "Ben", "Chen", "Devi", "Eko", "Farah", "Gopal", "Hana", "Ivan", "José",
                                  "Kumar", "Lina", "Mei", "Nur", "Omar", "Priya", "Qing", "Raj", "Siti", "Tan"};
constexpr const char* kLast[] = {"Lim", "Ong", "Wong", "Abdullah", "Singh", "Núñez", "Lee", "Rahman", "Goh", "Ng",
                                 "Chong", "Ismail", "Yap", "Koh", "Teo", "Ramos", "Sato", "Kim", "Haddad", "Low"};

db::Connection& database() {
  static std::unique_ptr<lumapost::Database> connection = [] {
    auto opened = lumapost::open_database(":memory:", lumapost::SystemClock::instance());
    if (!opened) std::abort();
    auto& c = *(*opened)->lock();
    if (!c.execute("BEGIN")) std::abort();
    auto contact = c.prepare("INSERT INTO contacts(id, workspace_id, first_name, last_name, display_name, email, "
                             "job_title, consent_state, source_id, country_code, created_at, updated_at, archived_at) "
                             "VALUES(?1, 'local', ?2, ?3, ?2 || ' ' || ?3, ?4, ?5, ?6, 'source-manual', '60', ?7, ?7, ?8)");
    auto phone = c.prepare("INSERT INTO contact_identifiers(id, contact_id, identifier_type, raw_value, "
                           "normalized_value, country_code, is_primary, created_at) "
                           "VALUES(?1 || '-p', ?1, 'phone', ?2, ?2, '60', 1, 0)");
    if (!contact || !phone) std::abort();
    std::mt19937 random(42);
    const char* consent[] = {"unknown", "opted_in", "opted_out"};
    for (int i = 0; i < kContacts; ++i) {
      char id[40];
      std::snprintf(id, sizeof id, "c%08d", i);
      const std::string first = kFirst[random() % 20];
      const std::string last = std::string(kLast[random() % 20]) + (i % 7 == 0 ? "son" : "");
      contact->reset();
      contact->bind(1, id).bind(2, first).bind(3, last).bind(4, "user" + std::to_string(i) + "@example.com");
      contact->bind(5, i % 3 == 0 ? "Manager" : "Owner").bind(6, consent[i % 3]).bind(7, std::int64_t{1000} + i);
      if (i % 10 == 0) contact->bind(8, std::int64_t{5}); else contact->bind_null(8);
      if (!contact->run()) std::abort();
      phone->reset();
      phone->bind(1, id).bind(2, "+6012" + std::to_string(1'000'000 + i));
      if (!phone->run()) std::abort();
    }
    if (!c.execute("COMMIT") || !c.execute("ANALYZE")) std::abort();
    return std::move(*opened);
  }();
  return *connection->lock();
}

// Runs every query once per iteration and reports p50/p95 in milliseconds.
// range(0) == 1 first adds a second index on contact_identifiers(contact_id); the schema already has
// idx_contact_identifiers_contact, so both ranges should measure alike (range 0 runs first).
void run_queries(benchmark::State& state, const std::vector<ContactQuery>& queries) {
  auto& db = database();
  if (state.range(0) == 1 &&
      !db.execute("CREATE INDEX IF NOT EXISTS bench_contact_identifiers_contact ON contact_identifiers(contact_id)")) {
    state.SkipWithError("index");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    for (const auto& query : queries) {
      const auto start = std::chrono::steady_clock::now();
      auto page = lumapost::contacts::list_contacts(db, query);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (!page) state.SkipWithError("list_contacts failed");
      benchmark::DoNotOptimize(page);
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
}

void BM_ContactListPage(benchmark::State& state) {
  std::vector<ContactQuery> queries;
  const char* sorts[] = {"name_asc", "updated_desc", "name_desc"};
  const char* states[] = {"active", "archived", "all"};
  for (int i = 0; i < 60; ++i) {
    ContactQuery q;
    q.sort = sorts[i % 3];
    q.lifecycle_state = states[(i / 3) % 3];
    if (i % 5 == 0) q.consent_state = "opted_in";
    q.page = 1 + (i * 7) % 20;
    q.page_size = i % 2 == 0 ? 50 : 100;
    queries.push_back(q);
  }
  run_queries(state, queries);
}

void BM_ContactSearch(benchmark::State& state) {
  std::vector<ContactQuery> queries;
  const char* texts[] = {"ana", "jos nun", "siti rahman", "kumar", "mei l", "ong", "user123", "example",
                         "60121000", "0123456", "teo", "hadd", "manager", "priya s"};
  const char* states[] = {"active", "active", "archived", "all"};
  for (int i = 0; i < 56; ++i) {
    ContactQuery q;
    q.search = texts[i % 14];
    q.lifecycle_state = states[i % 4];
    q.sort = "name_asc";
    q.page_size = 50;
    queries.push_back(q);
  }
  run_queries(state, queries);
}

BENCHMARK(BM_ContactListPage)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0);
BENCHMARK(BM_ContactSearch)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0);
BENCHMARK(BM_ContactListPage)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(1);
BENCHMARK(BM_ContactSearch)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
