#include "platform/secure_store.h"

#include <sodium.h>

namespace lumapost {

void wipe_secret(std::string& secret) {
  // Wipe the whole buffer, not just size(): a shorter secret may have replaced a longer one.
  secret.resize(secret.capacity());
  sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace lumapost
