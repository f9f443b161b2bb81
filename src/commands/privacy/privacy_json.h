// Argument records of the app-lock and retention commands.
//
// Results of the app-lock commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "application/privacy/app_lock_session.h"
#include "commands/common/record_table.h"
#include "commands/common/result_writer.h"

namespace lumapost {

// `unlock_app`, `disable_app_lock`.
struct PinInput {
  std::string pin;
};
// The single member is tagged kSecret, like every PIN member in this file.
LP_RECORD_TABLE(PinInput, false, field<&PinInput::pin>("pin", kSecret))

// `configure_app_lock`.
struct ConfigureAppLockInput {
  std::string pin;
  std::string confirm_pin;
  std::optional<std::string> current_pin;
  std::int64_t auto_lock_minutes = 0;
  bool lock_on_minimize = false;
};
// All three PIN members carry kSecret while the minutes and the flag do not; a new PIN-like member
// added here needs the same tag.
LP_RECORD_TABLE(ConfigureAppLockInput, false,
                field<&ConfigureAppLockInput::pin>("pin", kSecret),
                field<&ConfigureAppLockInput::confirm_pin>("confirmPin", kSecret),
                field<&ConfigureAppLockInput::current_pin>("currentPin", kSecret),
                field<&ConfigureAppLockInput::auto_lock_minutes>("autoLockMinutes"),
                field<&ConfigureAppLockInput::lock_on_minimize>("lockOnMinimize"))

}  // namespace lumapost

namespace lumapost {

// Defined in privacy_json.cpp; SecurityStatus is the result type of get_security_status, lock_app
// and touch_security_session.
void write_json(json::JsonWriter& w, const SecurityStatus& s);

}  // namespace lumapost
