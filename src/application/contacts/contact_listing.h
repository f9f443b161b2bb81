// The contact list: one page of the contacts that match a ContactQuery.
//
// Search: an empty or blank `search` adds no condition. Otherwise a contact matches when every
// term is a prefix of a word of its indexed name, e-mail or body (live contacts), or its name
// text contains every term (archived and trashed contacts, which the index does not hold), or,
// for a search holding digits, a phone row contains the search text or its digits. C0 control
// characters in the search separate terms as blanks do.
//
// The plan that finds the matches is chosen from the number of index matches; it changes the
// cost, never the contacts, their order or `total`.
//
// Thread-safety: the caller holds the database lock for the whole call.
#pragma once

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

inline constexpr std::int64_t kMaxContactPageSize = 100;

// Validation "invalid page" (page below 1 or above 2^32-1) or "invalid page size" (outside 1 to
// 100), and the refusals of ContactFilter::from_query (among them "search is too long" and
// "search has too many terms"). `total` counts every match.
[[nodiscard]] Result<ContactPage> list_contacts(db::Connection& db, const ContactQuery& query);

}  // namespace lumapost::contacts
