// Argument records of the contact-sync commands.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/common/record_table.h"

namespace lumapost {

enum class ContactSyncMode { kManual, kLive };
inline std::span<const std::string_view> enum_names(std::type_identity<ContactSyncMode>) {
  static constexpr std::array<std::string_view, 2> kNames = {"manual", "live"};
  return kNames;
}

// `contact_sync_update`.
// TODO(#19): the types of appId and enabled are the contact-sync module's; read here as optional.
struct UpdateContactSyncInput {
  ContactSyncMode mode = ContactSyncMode::kManual;
  std::optional<std::string> app_id;
  std::optional<bool> enabled;
};
LP_RECORD_TABLE(UpdateContactSyncInput, false, field<&UpdateContactSyncInput::mode>("mode"),
                field<&UpdateContactSyncInput::app_id>("appId"), field<&UpdateContactSyncInput::enabled>("enabled"))

}  // namespace lumapost
