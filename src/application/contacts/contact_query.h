// The WHERE and ORDER BY of a ContactQuery, shared by the contact list and the export.
//
// The SQL is assembled only from constant fragments chosen by which filters are set; every value
// from the query is bound as a parameter.
//
// Thread-safety: plain values.
#pragma once

#include <optional>
#include <string>

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

// A checked query: `where` starts with "WHERE", `order_by` with "ORDER BY"; bind() binds the
// parameters ?1 to ?9 that `where` uses (?10 and ?11 are free for LIMIT and OFFSET).
class ContactFilter {
 public:
  // Validation for a refused value: "unsupported lifecycle state", "invalid consent state",
  // "unsupported sort", "unsupported filter field", "filter field and value go together",
  // "invalid identifier" (source id). Page bounds are checked by the list, not here.
  [[nodiscard]] static Result<ContactFilter> from_query(const ContactQuery& query);

  const std::string& where() const { return where_; }
  const std::string& order_by() const { return order_by_; }
  void bind(db::Statement& statement) const;

 private:
  std::string where_;
  std::string order_by_;
  std::optional<std::string> consent_;        // ?1
  std::optional<std::string> calling_code_;   // ?2
  std::optional<std::string> source_id_;      // ?3
  std::optional<std::string> filter_value_;   // ?4
  std::optional<std::string> custom_key_;     // ?5
  std::optional<std::string> fts_query_;      // ?6
  std::optional<std::string> phone_pattern_;  // ?7, ?8 (digits only)
  std::optional<std::string> digit_pattern_;
  std::optional<std::string> name_patterns_;  // ?9, JSON array of LIKE patterns
};

}  // namespace lumapost::contacts
