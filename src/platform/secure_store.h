// SecureStore: set, get and delete a named secret string in the operating system's credential
// store. Every call stands alone (opens its entry, does one thing, closes it), so concurrent
// callers never interfere. Failures are plain texts; each calling service turns them into an
// AppError of its own.
//
// Thread-safe: implementations keep no mutable state.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace lumapost {

// The service name every entry is stored under.
inline constexpr std::string_view kSecureStoreService = "com.norvane.lumapost";

class SecureStore {
 public:
  virtual ~SecureStore() = default;
  // Stores or replaces the secret under `name`.
  virtual std::expected<void, std::string> set_secret(std::string_view name, std::string_view secret) = 0;
  // The secret, or nullopt when no entry `name` exists (not an error).
  virtual std::expected<std::optional<std::string>, std::string> get_secret(std::string_view name) = 0;
  // Removes the entry; a missing entry is success.
  virtual std::expected<void, std::string> delete_secret(std::string_view name) = 0;
};

// Overwrites the characters of a secret that is no longer needed (libsodium's sodium_memzero, which
// the compiler may not elide), then empties it. Callers wipe what get_secret returned once used.
void wipe_secret(std::string& secret);

}  // namespace lumapost
