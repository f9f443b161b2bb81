// Argument records of the app-lock and retention commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/records/record_table.h"

namespace lumapost {

// `unlock_app`, `disable_app_lock`.
struct PinInput {
  // The name under which the command table knows this record; one record serves both unlocking and
  // disabling the lock.
  static constexpr std::string_view kRecordName = "PinInput";
  std::string pin;
};
// The only member, flagged kSecret like every pin in this file.
LP_RECORD_TABLE(PinInput, false, field<&PinInput::pin>("pin", kSecret))

// `configure_app_lock`.
struct ConfigureAppLockInput {
  static constexpr std::string_view kRecordName = "ConfigureAppLockInput";
  std::string pin;
  std::string confirm_pin;
  // An optional, so it may be left empty, while pin and confirmPin are plain strings.
  std::optional<std::string> current_pin;
  // Zero unless the arguments set it; lockOnMinimize likewise starts false.
  std::int64_t auto_lock_minutes = 0;
  bool lock_on_minimize = false;
};
LP_RECORD_TABLE(ConfigureAppLockInput, false,
                field<&ConfigureAppLockInput::pin>("pin", kSecret),
                field<&ConfigureAppLockInput::confirm_pin>("confirmPin", kSecret),
                field<&ConfigureAppLockInput::current_pin>("currentPin", kSecret),
                field<&ConfigureAppLockInput::auto_lock_minutes>("autoLockMinutes"),
                field<&ConfigureAppLockInput::lock_on_minimize>("lockOnMinimize"))

}  // namespace lumapost
