// A contact-sync pass that stands in for the real one while it lives: it counts its runs, can be
// told to fail, and checks that the database lock is free when it runs (the real pass takes the
// lock itself, and the mutex is not re-entrant).
#pragma once

#include <atomic>
#include <future>
#include <optional>

#include "application/contacts/contact_audit.h"
#include "domain/app_error.h"
#include "infrastructure/database/database.h"

namespace lumapost::testing {

class FakeContactSyncPass {
 public:
  FakeContactSyncPass() {
    previous_ = contacts::replace_contact_sync_pass_for_testing([this](Database& database) { return run(database); });
  }
  ~FakeContactSyncPass() { contacts::replace_contact_sync_pass_for_testing(std::move(previous_)); }
  FakeContactSyncPass(const FakeContactSyncPass&) = delete;
  FakeContactSyncPass& operator=(const FakeContactSyncPass&) = delete;

  int calls() const { return calls_.load(); }
  // Runs during which another thread could not take the lock at once.
  int calls_under_lock() const { return calls_under_lock_.load(); }
  void fail_with(AppError error) { failure_ = std::move(error); }

 private:
  Status run(Database& database) {
    ++calls_;
    // Tried from another thread: try-locking a mutex the calling thread holds is undefined.
    const bool free = std::async(std::launch::async, [&database] { return database.try_lock().has_value(); }).get();
    if (!free) ++calls_under_lock_;
    if (failure_) return fail(*failure_);
    return {};
  }

  contacts::ContactSyncPass previous_;
  std::atomic<int> calls_{0};
  std::atomic<int> calls_under_lock_{0};
  std::optional<AppError> failure_;
};

}  // namespace lumapost::testing
