// Argument records of the tag and lead-source commands.
//
// The records are the collections module's (application/collections/records.h); this file gives
// them their field tables and names them for the command table with NamedRecord. A member given
// twice keeps its last value. Members with a default may be omitted but not null.
//
// Thread-safety: the tables are immutable; decoding is stateless.
#pragma once

#include <type_traits>

#include "application/collections/records.h"
#include "commands/records/named_record.h"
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

namespace lumapost {

using SaveTagInput = NamedRecord<collections::SaveTagInput, "SaveTagInput">;
using CollectionQuery = NamedRecord<collections::CollectionQuery, "CollectionQuery">;
using EntityActionInput = NamedRecord<collections::EntityActionInput, "EntityActionInput">;
using MembershipInput = NamedRecord<collections::MembershipInput, "MembershipInput">;
using CollectionContactsQuery = NamedRecord<collections::CollectionContactsQuery, "CollectionContactsQuery">;
using SaveLeadSourceInput = NamedRecord<collections::SaveLeadSourceInput, "SaveLeadSourceInput">;
using LeadSourceActionInput = NamedRecord<collections::LeadSourceActionInput, "LeadSourceActionInput">;

}  // namespace lumapost
