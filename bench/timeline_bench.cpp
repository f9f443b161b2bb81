// Contact timeline page latency for a contact with 10,000 audit events and 1,000 notes, in a
// workspace whose other contacts hold 50,000 more audit rows: p50 and p95 of the first page, a
// page deep behind a cursor, and the notes group (target: a page <= 20 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "application/timeline/timeline.h"
#include "bench/support/bench_support.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/sqlite.h"

namespace {

namespace db = lumapost::db;
using lumapost::timeline::TimelineQuery;

// The target contact's audit events; with the notes they make 11,000 timeline items, so every one
// of the 49 walked pages of 100 still has more behind it.
constexpr int kAuditEvents = 10'000;
constexpr int kNotes = 1'000;
// Fifty other contacts with 1,000 audit rows each add 50,000 rows to the same table, among which
// the target's page has to be found.
constexpr int kOtherContacts = 50;
constexpr int kOtherAuditEach = 1'000;

// Builds the in-memory database once, on first use, so seeding never falls inside a timed call;
// any failed step aborts the run rather than timing against a partial seed.
db::Connection& database() {
  static std::unique_ptr<lumapost::Database> connection = [] {
    auto opened = lumapost::open_database(":memory:", lumapost::SystemClock::instance());
    if (!opened) std::abort();
    auto& c = *(*opened)->lock();
    // All 61,051 inserts (1 + 10,000 + 1,000 + 50 + 50,000) share one transaction instead of
    // committing row by row.
    if (!c.execute("BEGIN")) std::abort();
    auto contact = c.prepare("INSERT INTO contacts(id, workspace_id, display_name, created_at, updated_at) "
                             "VALUES(?1, 'local', ?1, 1, 1)");
    auto audit = c.prepare("INSERT INTO audit_events(id, workspace_id, event_type, entity_type, entity_id, "
                           "actor_type, occurred_at) VALUES(?1, 'local', 'contact.updated', 'contact', ?2, "
                           "'local_user', ?3)");
    auto note = c.prepare("INSERT INTO notes(id, workspace_id, entity_type, entity_id, note_type, body, is_pinned, "
                          "created_at, updated_at) VALUES(?1, 'local', 'contact', 'target', 'call', ?2, 0, ?3, ?3)");
    if (!contact || !audit || !note) std::abort();
    // Each helper resets its prepared statement before binding, so one statement serves every row
    // of its kind.
    auto add_contact = [&](const std::string& id) {
      contact->reset();
      contact->bind(1, id);
      if (!contact->run()) std::abort();
    };
    auto add_audit = [&](const std::string& id, const std::string& entity, std::int64_t at) {
      audit->reset();
      audit->bind(1, id).bind(2, entity).bind(3, at);
      if (!audit->run()) std::abort();
    };
    // Ids through snprintf: GCC's release build warns falsely on `"a" + std::to_string(i)`.
    auto id_of = [](const char* prefix, int i) {
      char id[48];
      std::snprintf(id, sizeof id, "%s%d", prefix, i);
      return std::string(id);
    };
    add_contact("target");
    // Target events fall 7 apart: i = 0 gives 1,000,000 and i = 9,999 gives 1,069,993.
    for (int i = 0; i < kAuditEvents; ++i) add_audit(id_of("a", i), "target", 1'000'000 + i * 7);
    const std::string body(400, 'n');
    for (int i = 0; i < kNotes; ++i) {
      note->reset();
      // Notes fall 70 apart, from 1,000,000 to 1,069,930, so they interleave with the audit events
      // over the same span instead of forming one block.
      note->bind(1, id_of("n", i)).bind(2, body).bind(3, std::int64_t{1'000'000} + i * 70);
      if (!note->run()) std::abort();
    }
    for (int k = 0; k < kOtherContacts; ++k) {
      const std::string other = id_of("other", k);
      add_contact(other);
      // Ids take the contact as prefix, as in other7-42, so they never clash with the target's a0
      // to a9999; their times only cover 1,000,000 to 1,000,999.
      for (int i = 0; i < kOtherAuditEach; ++i) add_audit(id_of((other + "-").c_str(), i), other, 1'000'000 + i);
    }
    // ANALYZE runs after the commit so SQLite's planner has statistics over the full tables.
    if (!c.execute("COMMIT") || !c.execute("ANALYZE")) std::abort();
    return std::move(*opened);
  }();
  return *connection->lock();
}

// range(0): 0 the first page of everything, 1 the fiftieth page of everything (behind a cursor),
// 2 the first page of notes.
void BM_TimelinePage(benchmark::State& state) {
  auto& db = database();
  // The two nullopt fields are the cursor, empty for a first page; 100 is the page size every
  // timed page must fill.
  TimelineQuery query{"contact", "target", state.range(0) == 2 ? "note" : "all", std::nullopt, std::nullopt, 100};
  if (state.range(0) == 1) {
    // Walks 49 pages untimed, carrying each reply's next cursor forward, so the timed call fetches
    // items 4,901 to 5,000.
    for (int page = 0; page < 49; ++page) {
      auto walked = lumapost::timeline::query_timeline_page(db, query);
      // A page with nothing behind it leaves no cursor to follow, so the case is skipped instead
      // of timing a short page.
      if (!walked || !walked->has_more) {
        state.SkipWithError("paging failed");
        return;
      }
      query.before_occurred_at = walked->next_before_occurred_at;
      query.before_id = walked->next_before_id;
    }
  }
  lumapost::bench::time_each_call(
      state, [&] { return lumapost::timeline::query_timeline_page(db, query); },
      [](const auto& page) { return page && page->data.size() == 100; }, "query_timeline_page failed");
}
BENCHMARK(BM_TimelinePage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
