// The transport registry: transport kind to its one shared transport. Built once at start-up and
// never changed afterwards, so lookups need no lock.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "domain/messaging/messaging_types.h"

namespace lumapost {

class MessagingTransport;

using TransportRegistry = std::map<std::string, std::shared_ptr<MessagingTransport>, std::less<>>;

// The kind used when there is no active account.
inline constexpr std::string_view kDefaultTransportKind = kUnconfiguredTransportKind;

// The transport registered under exactly `kind` (byte for byte, case-sensitive), or null.
std::shared_ptr<MessagingTransport> transport_for_type(const TransportRegistry& registry, std::string_view kind);

}  // namespace lumapost
