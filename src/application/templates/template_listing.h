// The template list: one filtered page of templates, newest change first, with the category list
// of the account.
//
// Checks, in this order (Validation): kind "template" ("invalid template kind"); accountId, when
// given, the identifier rule ("invalid template identifier"); page >= 1 and pageSize 1 to 50
// ("invalid template page"); search, trimmed, at most 100 characters ("template search is too
// long"); category, trimmed, at most 80 ("template category is too long").
//
// Filters: archived templates only with includeArchived; with accountId the account's own
// templates and those without an account (the id bound as given, so surrounding spaces match
// only account-less ones); the category equal in any ASCII letter case; the search text found
// literally ('%', '_' and '\' are plain characters) in the category, body or name, in any ASCII
// letter case. Blank search and category mean no filter. Order: updated_at, then id, both
// descending. `categories` ignores every filter but the account: the distinct non-blank
// categories of active templates, at most 100, in case-insensitive order.
//
// Thread-safety: takes the database lock itself for its three reads (no transaction).
#pragma once

#include <string>
#include <string_view>

#include "application/templates/template_records.h"
#include "domain/app_error.h"
#include "infrastructure/database/database.h"

namespace lumapost::templates {

inline constexpr std::string_view kInvalidTemplatePage = "invalid template page";
inline constexpr std::string_view kSearchTooLong = "template search is too long";
inline constexpr std::string_view kCategoryFilterTooLong = "template category is too long";

[[nodiscard]] Result<ReplyTemplatePage> query_reply_templates(Database& database, const ReplyTemplateQuery& query);

#ifdef LUMAPOST_TEST_HOOKS
// The page statement the listing runs for `query` (empty when the query is refused), so a test
// can ask SQLite for its plan.
std::string template_page_sql_for_testing(const ReplyTemplateQuery& query);
#endif

}  // namespace lumapost::templates
