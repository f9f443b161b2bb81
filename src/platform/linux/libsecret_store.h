// LibsecretStore: the SecureStore over the freedesktop Secret Service (gnome-keyring, KWallet) via
// libsecret. Every entry carries two attributes: "service" = "com.norvane.lumapost" and
// "account" = the entry name, so `secret-tool lookup service com.norvane.lumapost account NAME`
// finds it. New entries go to the default collection (the login keyring).
//
// Each call opens its own connection to the service, does one thing and closes it; the secret
// passes only through libsecret's non-pageable secure memory and the caller's returned string.
//
// Thread-safe: keeps no state.
#pragma once

#include "platform/secure_store.h"

namespace lumapost {

class LibsecretStore final : public SecureStore {
 public:
  // Failure texts: "the operating system secure store rejected the secret".
  std::expected<void, std::string> set_secret(std::string_view name, std::string_view secret) override;
  // Failure texts: "... is unavailable" (no service), "... could not read the secret" (lookup).
  std::expected<std::optional<std::string>, std::string> get_secret(std::string_view name) override;
  // Failure texts: "... is unavailable" (no service), "... could not remove the secret" (removal).
  std::expected<void, std::string> delete_secret(std::string_view name) override;
};

}  // namespace lumapost
