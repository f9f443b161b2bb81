// Argument records of the tag and lead-source commands.
//
// The records are the collections module's (application/collections/records.h); this file gives
// them their field tables; each table names its record for the command table. A member given
// twice keeps its last value. Members with a default may be omitted but not null.
//
// Thread-safety: the tables are immutable; decoding is stateless.
//
// Writing the results of the tag and lead-source commands. Pages of tags and of tag members
// write data, page, pageSize, total in this order, like the contact page.
//
// Thread-safety: stateless.
#pragma once

#include <type_traits>

#include "application/collections/lead_sources.h"
#include "application/collections/records.h"
#include "commands/common/page.h"
#include "commands/common/result_writer.h"
#include "infrastructure/json/decode.h"

namespace lumapost::collections {

const json::RecordTable<SaveTagInput>& record_table(std::type_identity<SaveTagInput>);
const json::RecordTable<CollectionQuery>& record_table(std::type_identity<CollectionQuery>);
const json::RecordTable<EntityActionInput>& record_table(std::type_identity<EntityActionInput>);
const json::RecordTable<MembershipInput>& record_table(std::type_identity<MembershipInput>);
const json::RecordTable<CollectionContactsQuery>& record_table(std::type_identity<CollectionContactsQuery>);
const json::RecordTable<SaveLeadSourceInput>& record_table(std::type_identity<SaveLeadSourceInput>);
const json::RecordTable<LeadSourceActionInput>& record_table(std::type_identity<LeadSourceActionInput>);

}  // namespace lumapost::collections


namespace lumapost::collections {

void write_json(json::JsonWriter& w, const LeadSource& s);
void write_json(json::JsonWriter& w, const Tag& t);
void write_json(json::JsonWriter& w, const CollectionContact& c);
void write_json(json::JsonWriter& w, const MembershipChangeResult& r);

template <typename T>
void write_json(json::JsonWriter& w, const CollectionPage<T>& p) {
  w.begin_object();
  write_page_members(w, p, PageKeys::kTotalLast);
  w.end_object();
}

}  // namespace lumapost::collections
