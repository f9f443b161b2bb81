// Lead sources: the attribution labels a contact points to through `contacts.source_id`.
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::collections {

struct LeadSource {
  std::string id;
  std::string name;
  std::optional<std::string> source_key;  // the built-in key; none for custom sources
  bool is_builtin = false;
  bool is_archived = false;
};

// Active sources before archived ones, built-ins first, then by name ignoring case, then by id.
// Archived sources are left out unless `include_archived`.
[[nodiscard]] Result<std::vector<LeadSource>> list_lead_source_records(db::Connection& db, bool include_archived);

}  // namespace lumapost::collections
