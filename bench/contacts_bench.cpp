// Contact list and search latency over 100,000 generated contacts (targets: list page p95 <= 20 ms,
// search p95 <= 50 ms for every class of query).
//
// Each search class runs its texts alone and with the page's filters (lifecycle views, consent,
// calling code, lead source) under both offered sorts, and reports p50/p95 in milliseconds. Beside
// them, fts_p50_ms/fts_p95_ms time a bare `SELECT count(*) ... MATCH` of the same texts over the
// same index, so each figure reads as a ratio to what SQLite itself needs. cpu_p50_ms/cpu_p95_ms
// are the same queries in the thread's CPU time, which a shared, loaded machine inflates less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "application/contacts/contact_listing.h"
#include "application/contacts/search_terms.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/sqlite.h"

namespace {

using lumapost::contacts::ContactQuery;
namespace db = lumapost::db;

constexpr int kContacts = 100'000;
// The list includes accented spellings, which the full_name queries search both with and without
// their accents ("José Núñez" and "jose nunez").
constexpr const char* kFirst[] = {"Ana",   "Ben",   "Chen", "Devi", "Eko",  "Farah", "Gopal", "Hana",  "Ivan", "José",
                                  "Kumar", "Lina",  "Mei",  "Nur",  "Omar", "Priya", "Qing",  "Raj",   "Siti", "Tan",
                                  "Anand", "Anita", "Sam",  "Siew", "Kai",  "Rosa",  "Zoë",   "Élodie"};
// An apostrophe, a hyphen and an inner space appear here for the punctuation queries ("o'brien",
// "lim-tan") and for multi-word last names.
constexpr const char* kLast[] = {"Lim",   "Ong",   "Wong",  "Abdullah", "Singh",   "Núñez", "Lee",  "Rahman",
                                 "Goh",   "Ng",    "Chong", "Ismail",   "Yap",     "Koh",   "Teo",  "Ramos",
                                 "Sato",  "Kim",   "Haddad", "Low",     "O'Brien", "Lim-Tan", "Ng Wei", "Müller"};
constexpr const char* kDomains[] = {"example.com", "gmail.com", "shop.my", "mail.co"};
constexpr const char* kConsent[] = {"unknown", "opted_in", "opted_out"};
// "60" is listed twice, so `i % 5` puts 40% of contacts on 60 and 20% each on 65, 62 and 44.
constexpr const char* kCallingCodes[] = {"60", "60", "65", "62", "44"};
// Counts elements at compile time, for example 5 for kCallingCodes; it needs a real array, since a
// pointer would give a wrong size.
constexpr std::size_t kCount(auto& array) { return sizeof array / sizeof array[0]; }

// Reduces the connection's result to success or failure; every caller aborts the run on false.
bool run(db::Connection& c, const std::string& sql) { return c.execute(sql).has_value(); }

// The program never runs ANALYZE, so neither does the benchmark: the planner sees what it sees in
// use. Contacts are staged into TEMP tables and written by one INSERT ... SELECT each, as the import
// does, so the search triggers run for every row at batch speed.
void seed(db::Connection& c) {
  // The staging tables have untyped columns, and both are dropped once their rows are copied.
  if (!run(c, "CREATE TEMP TABLE bench_contacts (id, first_name, last_name, email, job_title, consent_state, "
              "source_id, country_code, created_at, updated_at, archived_at, deleted_at)") ||
      !run(c, "CREATE TEMP TABLE bench_phones (id, contact_id, raw_value, normalized_value, is_primary, created_at)") ||
      !run(c, "BEGIN")) {
    std::abort();
  }
  // Both statements are prepared once and reset before each row is bound.
  auto contact = c.prepare("INSERT INTO bench_contacts VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  auto phone = c.prepare("INSERT INTO bench_phones VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!contact || !phone) std::abort();
  std::mt19937 random(42);
  for (int i = 0; i < kContacts; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "c%08d", i);
    const std::string first = kFirst[random() % kCount(kFirst)];
    // Every seventh contact gets "son" added to its last name, for example "Ong" becomes "Ongson".
    const std::string last = std::string(kLast[random() % kCount(kLast)]) + (i % 7 == 0 ? "son" : "");
    const std::string email = "user" + std::to_string(i) + "@" + kDomains[random() % kCount(kDomains)];
    // `updated_at` scatters away from `created_at`, so the two sorts read rows in different
    // orders. For i=1: created 1001, updated 1001 + 7919 % 5000 = 3920.
    const std::int64_t created = std::int64_t{1000} + i;
    contact->reset();
    contact->bind(1, id).bind(2, first).bind(3, last).bind(4, email).bind(5, i % 3 == 0 ? "Manager" : "Owner");
    // Consent follows `i % 3`, the same as the job title, so every "Manager" has consent
    // "unknown". A quarter of contacts come from "source-import".
    contact->bind(6, kConsent[i % 3]).bind(7, i % 4 == 0 ? "source-import" : "source-manual");
    contact->bind(8, kCallingCodes[i % kCount(kCallingCodes)]).bind(9, created).bind(10, created + (i * 7919) % 5000);
    // One contact in ten is archived and one in fifty (`i % 50 == 7`) is trashed. Since `i % 50 ==
    // 7` implies `i % 10 == 7`, no contact is both.
    if (i % 10 == 0) contact->bind(11, created + 1); else contact->bind_null(11);
    if (i % 50 == 7) contact->bind(12, created + 2); else contact->bind_null(12);
    if (!contact->run()) std::abort();
    // This is the normalized primary phone. For i=42 it is "+60121000042".
    const std::string number = "+6012" + std::to_string(1'000'000 + i);
    phone->reset();
    // A tenth keep the spaced form they were typed in.
    const std::string raw = i % 10 == 3 ? "+60 12-" + number.substr(5, 3) + " " + number.substr(8) : number;
    // The typed form is kept as raw; for i=3 it is "+60 12-100 0003", which the query "+60 12-100
    // 5" searches by prefix.
    if (!phone->bind(1, std::string(id) + "-p").bind(2, id).bind(3, raw).bind(4, number).bind(5, 1).bind(6, 0).run()) {
      std::abort();
    }
    // Every eighth contact also gets a non-primary number. For i=16 that is "+6580000016", which
    // the phone_digits query "8000016" targets.
    if (i % 8 == 0) {
      const std::string second = "+65" + std::to_string(80'000'000 + i);
      phone->reset();
      if (!phone->bind(1, std::string(id) + "-q").bind(2, id).bind(3, second).bind(4, second).bind(5, 0).bind(6, 1).run()) {
        std::abort();
      }
    }
  }
  if (!run(c, "INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, email, job_title, "
              "consent_state, source_id, country_code, created_at, updated_at, archived_at, deleted_at) "
              "SELECT id, 'local', first_name, last_name, first_name || ' ' || last_name, email, job_title, "
              "consent_state, source_id, country_code, created_at, updated_at, archived_at, deleted_at "
              "FROM bench_contacts ORDER BY id") ||
      !run(c, "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, "
              "country_code, is_primary, created_at) SELECT id, contact_id, 'phone', raw_value, normalized_value, "
              "'60', is_primary, created_at FROM bench_phones ORDER BY id") ||
      !run(c, "COMMIT") || !run(c, "DROP TABLE bench_contacts") || !run(c, "DROP TABLE bench_phones")) {
    std::abort();
  }
}

// Opens and seeds the database on the first call only; the function-local static makes later
// benchmarks reuse the same 100,000 contacts.
db::Connection& database() {
  static std::unique_ptr<lumapost::Database> connection = [] {
    // LUMAPOST_BENCH_DB names a file to keep the seeded database for inspection.
    const char* path = std::getenv("LUMAPOST_BENCH_DB");
    // Without LUMAPOST_BENCH_DB the database lives only in memory and disappears when the process
    // exits.
    auto opened = lumapost::open_database(path ? path : ":memory:", lumapost::SystemClock::instance());
    if (!opened) std::abort();
    seed(*(*opened)->lock());
    return std::move(*opened);
  }();
  return *connection->lock();
}

struct Percentiles {
  double p50 = 0;
  double p95 = 0;
};

// The vector is taken by value, so sorting leaves the caller's samples untouched. p50 is the
// element at index size/2 and p95 the one at size*95/100, capped at the last index: 168 samples
// give indices 84 and 159. An empty input gives zeros.
Percentiles percentiles(std::vector<double> ms) {
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

template <typename Call>
double time_ms(Call call) {
  // steady_clock is used so that wall-clock adjustments cannot distort a sample.
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Returns the calling thread's CPU time in milliseconds; differences between two calls give one
// query's CPU cost.
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The same filters the page offers, each alone and then with a search.
std::vector<ContactQuery> variants(const std::optional<std::string>& search) {
  // Builds two sorts times seven filter sets, 14 queries per search text. Each starts as active,
  // page 1 of 50, before its edit applies.
  std::vector<ContactQuery> out;
  for (const char* sort : {"name_asc", "updated_desc"}) {
    const auto add = [&](auto edit) {
      ContactQuery q;
      q.search = search;
      q.sort = sort;
      q.lifecycle_state = "active";
      q.page_size = 50;
      edit(q);
      out.push_back(q);
    };
    add([](ContactQuery&) {});
    add([](ContactQuery& q) { q.lifecycle_state = "archived"; });
    add([](ContactQuery& q) { q.lifecycle_state = "trash"; });
    add([](ContactQuery& q) { q.consent_state = "opted_in"; });
    add([](ContactQuery& q) { q.country_calling_code = "65"; });
    add([](ContactQuery& q) { q.source_id = "source-import"; });
    add([](ContactQuery& q) { q.consent_state = "opted_out"; q.source_id = "source-manual"; q.page = 2; });
  }
  return out;
}

// Used only in slow-query lines, for example "'siti' active name_asc consent=opted_in page 1x50".
std::string describe(const ContactQuery& q) {
  return "'" + q.search.value_or("") + "' " + q.lifecycle_state.value_or("") + " " + q.sort.value_or("") +
         (q.consent_state ? " consent=" + *q.consent_state : "") +
         (q.country_calling_code ? " code=" + *q.country_calling_code : "") + (q.source_id ? " " + *q.source_id : "") +
         " page " + std::to_string(q.page) + "x" + std::to_string(q.page_size);
}

// With LUMAPOST_BENCH_SLOW_MS set, every query taking more than that many milliseconds of CPU time is
// printed, with its CPU and wall times.
void run_queries(benchmark::State& state, const std::vector<ContactQuery>& queries,
                 const std::vector<std::string>& texts) {
  // Seeding happens here on first use, before the timed loop, so it never enters a sample.
  auto& db = database();
  const char* slow = std::getenv("LUMAPOST_BENCH_SLOW_MS");
  std::vector<double> ms;
  std::vector<double> cpu_ms;
  std::vector<double> fts_ms;
  // Samples from all iterations are pooled, so the percentiles cover iterations times queries.
  for (auto _ : state) {
    for (const auto& query : queries) {
      bool ok = true;
      // CPU time is read outside time_ms, so the CPU sample also includes the lambda's own
      // overhead.
      const double cpu_start = thread_cpu_ms();
      ms.push_back(time_ms([&] {
        auto page = lumapost::contacts::list_contacts(db, query);
        ok = page.has_value();
        benchmark::DoNotOptimize(page);
      }));
      cpu_ms.push_back(thread_cpu_ms() - cpu_start);
      if (!ok) state.SkipWithError("list_contacts failed");
      // The threshold is parsed for each query. A value atof cannot read becomes 0, which prints
      // every query.
      if (slow && cpu_ms.back() > std::atof(slow)) {
        std::fprintf(stderr, "%8.1f ms cpu %8.1f ms  %s\n", cpu_ms.back(), ms.back(), describe(query).c_str());
      }
    }
    for (const auto& text : texts) {
      // The MATCH text comes from the same term-splitting helpers the search goes through.
      // Preparing the statement falls inside the timed call, so both sides pay that cost.
      const auto fts = lumapost::contacts::fts_prefix_query(lumapost::contacts::split_search_terms(text));
      fts_ms.push_back(time_ms([&] {
        auto count = db.prepare("SELECT count(*) FROM search_index WHERE search_index MATCH ?1");
        if (!count || !count->bind(1, fts).step_row()) std::abort();
        benchmark::DoNotOptimize(count->column_int64(0));
      }));
    }
  }
  const auto list = percentiles(ms);
  state.counters["p50_ms"] = list.p50;
  state.counters["p95_ms"] = list.p95;
  const auto cpu = percentiles(cpu_ms);
  state.counters["cpu_p50_ms"] = cpu.p50;
  state.counters["cpu_p95_ms"] = cpu.p95;
  // The list benchmark passes no texts, so it reports no fts counters.
  if (!texts.empty()) {
    const auto fts = percentiles(fts_ms);
    state.counters["fts_p50_ms"] = fts.p50;
    state.counters["fts_p95_ms"] = fts.p95;
  }
}

// Three pages times 14 variants times two sizes gives 84 queries per iteration. The loop's page
// overrides the page 2 set by the last variant.
void BM_ContactListPage(benchmark::State& state) {
  std::vector<ContactQuery> queries;
  for (const int page : {1, 7, 20}) {
    for (auto q : variants(std::nullopt)) {
      q.page = page;
      for (const std::int64_t size : {50, 100}) {
        q.page_size = size;
        queries.push_back(q);
      }
    }
  }
  run_queries(state, queries, {});
}

// Four texts make 56 queries per iteration. Each class's fts figures time only its own texts.
void BM_ContactSearch(benchmark::State& state, std::vector<std::string> texts) {
  std::vector<ContactQuery> queries;
  for (const auto& text : texts) {
    for (const auto& q : variants(text)) queries.push_back(q);
  }
  run_queries(state, queries, texts);
}

// Every benchmark runs a fixed three iterations instead of letting the library choose a count.
BENCHMARK(BM_ContactListPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ContactSearch, one_letter, std::vector<std::string>{"a", "s", "e", "k"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ContactSearch, two_letters, std::vector<std::string>{"an", "si", "us", "ng"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ContactSearch, first_name, std::vector<std::string>{"siti", "kumar", "priya", "anand"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ContactSearch, full_name,
                  std::vector<std::string>{"siti rahman", "José Núñez", "jose nunez", "zoe muller"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
// "user4567" and "user886@mail" target generated addresses; "gmail" and "shop.my" each match about
// a quarter of contacts.
BENCHMARK_CAPTURE(BM_ContactSearch, email, std::vector<std::string>{"user4567", "gmail", "shop.my", "user886@mail"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ContactSearch, phone_digits,
                  std::vector<std::string>{"0121004", "+60121005", "+60 12-100 5", "8000016", "5432"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
// One or two digits match the phone rows by a scan: no index serves a substring that short.
BENCHMARK_CAPTURE(BM_ContactSearch, short_digits, std::vector<std::string>{"user88@mail", "60", "7"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
// These texts appear in no generated name, address or phone, so each query returns an empty page.
BENCHMARK_CAPTURE(BM_ContactSearch, no_match, std::vector<std::string>{"zzqx", "xylophone", "qq ww"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ContactSearch, punctuation, std::vector<std::string>{"o'brien", "lim-tan", "(kim)", "ng,"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Supplies main, which parses the library's command-line flags and runs every registered
// benchmark.
BENCHMARK_MAIN();
