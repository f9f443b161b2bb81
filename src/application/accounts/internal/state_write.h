// The in-transaction part of a connection-state write, shared by the state-writing path and the
// Meta registration (which commits its audit row with the connected state). Caller holds the
// database lock and an open transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::accounts_internal {

// Updates the live row and appends the event; NotFound when no live row has the id.
[[nodiscard]] Status write_connection_state(db::Connection& c, std::string_view account_id,
                                            std::string_view new_state, std::optional<std::string_view> error_code,
                                            std::optional<std::string_view> identity, std::int64_t now);

}  // namespace lumapost::accounts_internal
