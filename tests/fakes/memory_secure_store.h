// An in-memory SecureStore for unit tests, with a switch that makes every call fail.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/secure_store.h"

namespace lumapost::testing {

// Keeps secrets in a map behind one mutex; while failing_ is set, every SecureStore call returns
// an error without touching entries_, so stored secrets survive a failing period and come back
// once it is switched off.
class MemorySecureStore final : public SecureStore {
 public:
  // Storing under a name that is already present overwrites the old secret.
  std::expected<void, std::string> set_secret(std::string_view name, std::string_view secret) override {
    std::lock_guard lock(mutex_);
    if (failing_) return std::unexpected("the operating system secure store rejected the secret");
    entries_[std::string(name)] = std::string(secret);
    return {};
  }
  // An unknown name is a success holding an empty optional, not an error; only the failing switch
  // produces an error.
  std::expected<std::optional<std::string>, std::string> get_secret(std::string_view name) override {
    std::lock_guard lock(mutex_);
    if (failing_) return std::unexpected("the operating system secure store is unavailable");
    auto it = entries_.find(std::string(name));
    if (it == entries_.end()) return std::optional<std::string>{};
    return std::optional<std::string>{it->second};
  }
  // Deleting a name that was never stored still succeeds, since erasing an absent key does
  // nothing.
  std::expected<void, std::string> delete_secret(std::string_view name) override {
    std::lock_guard lock(mutex_);
    if (failing_) return std::unexpected("the operating system secure store is unavailable");
    entries_.erase(std::string(name));
    return {};
  }

  void set_failing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
  }
  // Returns a copy taken under the lock and ignores the failing switch, so a test can inspect the
  // contents at any time.
  std::map<std::string, std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> entries_;
  bool failing_ = false;
};

}  // namespace lumapost::testing
