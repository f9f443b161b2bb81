/*
 * Looks up the one transport registered under exactly this kind, or null when none is.
 */
#include "domain/messaging/transport_registry.h"

namespace lumapost {

std::shared_ptr<MessagingTransport> transport_for_type(const TransportRegistry& registry, std::string_view kind) {
  auto it = registry.find(kind);
  return it == registry.end() ? nullptr : it->second;
}

}  // namespace lumapost
