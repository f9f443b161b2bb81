// The workspace's active account and account scope ("active": lists show the active account's
// data only; "all": every account's). Loading repairs a context whose account has gone away.
//
// Thread-safety: both operations lock the database themselves; the caller must not hold it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;

struct AccountContext {
  std::optional<std::string> active_account_id;  // "activeAccountId": null when none
  std::string account_scope;                     // "accountScope": "active" or "all"
  bool operator==(const AccountContext&) const = default;
};

// Decoded by the command layer from these members in this order.
struct SaveAccountContextInput {
  std::optional<std::string> active_account_id;  // "activeAccountId": optional, null means none
  std::string account_scope;                     // "accountScope"
};

// The context as stored, resolved against the live accounts; the repair is stored without an
// audit row.
[[nodiscard]] Result<AccountContext> load_account_context(AppState& state);
// Validation "invalid account scope" / "an active account is required"; NotFound for an id that
// is not a live account. Writes the context and an "account_context.changed" audit row.
[[nodiscard]] Result<AccountContext> save_workspace_account_context(AppState& state,
                                                                    const SaveAccountContextInput& input);

}  // namespace lumapost
