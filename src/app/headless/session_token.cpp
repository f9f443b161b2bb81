/*
 * Makes the per-launch bearer token from 32 random bytes encoded as hex, and checks an
 * Authorization header against it by total length, the scheme prefix and then a constant-time
 * comparison of the token bytes.
 */
#include "app/headless/session_token.h"

#include <sodium.h>

#include <array>
#include <cstdlib>

namespace lumapost {

std::string make_session_token() {
  // sodium_init is idempotent; failing to seed the generator leaves no safe token to make.
  if (sodium_init() < 0) std::abort();
  std::array<unsigned char, 32> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  // One byte beyond the 64 digits holds the terminator that sodium_bin2hex writes; pop_back drops
  // it, leaving exactly 64 characters.
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  hex.pop_back();
  sodium_memzero(bytes.data(), bytes.size());
  return hex;
}

bool bearer_matches(std::string_view header, std::string_view token) {
  constexpr std::string_view kScheme = "Bearer ";
  if (token.empty() || header.size() != kScheme.size() + token.size()) return false;
  if (header.substr(0, kScheme.size()) != kScheme) return false;
  return sodium_memcmp(header.data() + kScheme.size(), token.data(), token.size()) == 0;
}

}  // namespace lumapost
