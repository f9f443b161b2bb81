// The records of tags, tag membership and lead sources: command inputs and the shapes the
// readers return. Plain values, safe to copy between threads.
//
// JSON member names are given in declared order; that order is the key order of a written
// record and the element order of a record sent as an array.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/page.h"

namespace lumapost::collections {

// SaveTagInput: id (may be omitted or null: create), name, color (required), category (may be
// omitted or null; blank means none).
struct SaveTagInput {
  std::optional<std::string> id;
  std::string name;
  std::string color;
  std::optional<std::string> category;
};

// CollectionQuery: search (default ""), includeArchived (default false; tags are never archived,
// so it changes nothing), page (default 1), pageSize (default 25). All may be omitted.
struct CollectionQuery {
  std::string search;
  bool include_archived = false;
  std::int64_t page = 1;
  std::int64_t page_size = 25;
};

// EntityActionInput: id, confirmed (both required).
struct EntityActionInput {
  std::string id;
  bool confirmed = false;
};

// MembershipInput: collectionId, contactIds (list of texts), action ("add" or "remove"),
// confirmed; all required.
struct MembershipInput {
  std::string collection_id;
  std::vector<std::string> contact_ids;
  std::string action;
  bool confirmed = false;
};

// CollectionContactsQuery: collectionId, search (default ""), page, pageSize (required).
struct CollectionContactsQuery {
  std::string collection_id;
  std::string search;
  std::int64_t page = 1;
  std::int64_t page_size = 25;
};

// Tag: id, name, color, category (null when none), usageCount (members outside the trash),
// createdAt (milliseconds).
struct Tag {
  std::string id;
  std::string name;
  std::string color;
  std::optional<std::string> category;
  std::int64_t usage_count = 0;
  std::int64_t created_at = 0;

  bool operator==(const Tag&) const = default;
};

// CollectionContact, one member of a collection: id, displayName, company, phone (the raw text
// of its first phone row, the primary one first, then the oldest; null when it has none),
// consentState.
struct CollectionContact {
  std::string id;
  std::string display_name;
  std::optional<std::string> company;
  std::optional<std::string> phone;
  std::string consent_state;

  bool operator==(const CollectionContact&) const = default;
};

// MembershipChangeResult: affected, the memberships the call actually created or removed.
struct MembershipChangeResult {
  std::uint64_t affected = 0;
};

// A page of a collection list: data, page, pageSize, total, written in this order. `page` and `pageSize`
// repeat the query's; `total` counts every match.
template <typename T>
struct CollectionPage : Page<T> {};

// SaveLeadSourceInput: id (may be omitted or null: create; else rename that source), name.
struct SaveLeadSourceInput {
  std::optional<std::string> id;
  std::string name;
};

// LeadSourceActionInput: id, confirmed (both required).
struct LeadSourceActionInput {
  std::string id;
  bool confirmed = false;
};

}  // namespace lumapost::collections
