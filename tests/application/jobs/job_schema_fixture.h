// A test application state over the migrated database the program uses, with the messaging
// account "account-1" that the job tests' campaigns belong to.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "application/app_state.h"
#include "fakes/fake_clock.h"
#include "fakes/memory_secure_store.h"
#include "infrastructure/database/database.h"
#include "support/seed_rows.h"

namespace lumapost::testing {

// A state over the database at `path` (":memory:" for a private one), migrated by open_database,
// with `clock` as its clock and a memory secure store. `fresh` adds "account-1" (set it only on
// the first opening of a file).
inline std::unique_ptr<AppState> make_job_test_state_at(const std::string& path, std::shared_ptr<FakeClock> clock,
                                                        bool fresh, std::shared_ptr<MemorySecureStore> store = nullptr) {
  auto state = std::make_unique<AppState>();
  auto database = open_database(path, *clock);
  EXPECT_TRUE(database.has_value()) << (database ? "" : format_app_error(database.error()));
  if (!database) return state;
  if (fresh) {
    auto seeded = (*database)->lock()->execute_script(seed_account_sql());
    EXPECT_TRUE(seeded.has_value()) << (seeded ? "" : format_app_error(seeded.error()));
  }
  state->db = std::move(*database);
  state->clock = std::move(clock);
  state->secure_store = store ? std::move(store) : std::make_shared<MemorySecureStore>();
  return state;
}

inline std::unique_ptr<AppState> make_job_test_state(std::shared_ptr<FakeClock> clock,
                                                     std::shared_ptr<MemorySecureStore> store = nullptr) {
  return make_job_test_state_at(":memory:", std::move(clock), /*fresh=*/true, std::move(store));
}

}  // namespace lumapost::testing
