// Contact membership of a collection, written once for every collection kind. A kind picks
// constant statements over its own tables; nothing of the input ever becomes SQL. Only tags are a
// kind today (table `contact_tags`, audit entity "tag").
//
// Membership ignores the trash: a contact in the trash is neither added, removed, counted nor
// listed, but keeps its stored memberships until its row is deleted. Archived contacts take part.
//
// Thread-safety: the caller holds the database lock for the whole call.
#pragma once

#include "application/collections/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::collections {

enum class CollectionKind { kTag };

inline constexpr std::size_t kMaxMembershipChange = 500;
inline constexpr const char* kMembershipCountInvalid = "membership changes require 1 to 500 contacts";
inline constexpr const char* kMembershipNeedsConfirmation = "bulk membership change requires confirmation";
inline constexpr const char* kUnsupportedMembershipAction = "unsupported membership action";
inline constexpr const char* kContactQueryBoundsInvalid = "contact query bounds are invalid";

// Adds ("add") or removes ("remove") the listed contacts in one transaction and returns how many
// memberships actually changed. A repeated id counts once; unknown and trashed contacts and
// contacts already in the wanted state add 0. Checks, in order, before anything is read:
// Validation "invalid identifier" (collection id), kMembershipCountInvalid (1 to 500 ids, counted
// before repeats are dropped), "invalid identifier" (any contact id),
// kMembershipNeedsConfirmation, kUnsupportedMembershipAction (exact, case-sensitive). Then
// NotFound when the collection does not exist. Audits "<kind>.membership_<action>" with
// {"affected":N} in the same transaction, also when N is 0.
[[nodiscard]] Result<MembershipChangeResult> change_collection_membership(db::Connection& db, CollectionKind kind,
                                                                          const MembershipInput& input,
                                                                          const Clock& clock);

// One page of the members outside the trash whose display name or company contains the trimmed
// `search` literally (A to Z without case), ordered by display name ignoring A-Z case, then id.
// Validation "invalid identifier", then kContactQueryBoundsInvalid (page below 1, page size
// outside 1 to 100, search above 120 characters counted before trimming). The collection is not
// looked up: an unknown one gives an empty page.
[[nodiscard]] Result<CollectionPage<CollectionContact>> list_collection_contacts(db::Connection& db,
                                                                                 CollectionKind kind,
                                                                                 const CollectionContactsQuery& query);

}  // namespace lumapost::collections
