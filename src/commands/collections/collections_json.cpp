#include "commands/collections/collections_json.h"

namespace lumapost::collections {

using json::field;
using json::FieldSpec;
using json::kDefaulted;
using json::RecordTable;

const RecordTable<SaveTagInput>& record_table(std::type_identity<SaveTagInput>) {
  static constexpr FieldSpec<SaveTagInput> kFields[] = {
      field<&SaveTagInput::id>("id"),
      field<&SaveTagInput::name>("name"),
      field<&SaveTagInput::color>("color"),
      field<&SaveTagInput::category>("category"),
  };
  static constexpr RecordTable<SaveTagInput> kTable{"SaveTagInput", kFields};
  return kTable;
}

const RecordTable<CollectionQuery>& record_table(std::type_identity<CollectionQuery>) {
  static constexpr FieldSpec<CollectionQuery> kFields[] = {
      field<&CollectionQuery::search>("search", kDefaulted),
      field<&CollectionQuery::include_archived>("includeArchived", kDefaulted),
      field<&CollectionQuery::page>("page", kDefaulted),
      field<&CollectionQuery::page_size>("pageSize", kDefaulted),
  };
  // Every member has a default, so the array form may stop after any element.
  static constexpr RecordTable<CollectionQuery> kTable{"CollectionQuery", kFields, false, 0};
  return kTable;
}

const RecordTable<EntityActionInput>& record_table(std::type_identity<EntityActionInput>) {
  static constexpr FieldSpec<EntityActionInput> kFields[] = {
      field<&EntityActionInput::id>("id"),
      field<&EntityActionInput::confirmed>("confirmed"),
  };
  static constexpr RecordTable<EntityActionInput> kTable{"EntityActionInput", kFields};
  return kTable;
}

const RecordTable<MembershipInput>& record_table(std::type_identity<MembershipInput>) {
  static constexpr FieldSpec<MembershipInput> kFields[] = {
      field<&MembershipInput::collection_id>("collectionId"),
      field<&MembershipInput::contact_ids>("contactIds"),
      field<&MembershipInput::action>("action"),
      field<&MembershipInput::confirmed>("confirmed"),
  };
  static constexpr RecordTable<MembershipInput> kTable{"MembershipInput", kFields};
  return kTable;
}

const RecordTable<CollectionContactsQuery>& record_table(std::type_identity<CollectionContactsQuery>) {
  static constexpr FieldSpec<CollectionContactsQuery> kFields[] = {
      field<&CollectionContactsQuery::collection_id>("collectionId"),
      field<&CollectionContactsQuery::search>("search", kDefaulted),
      field<&CollectionContactsQuery::page>("page"),
      field<&CollectionContactsQuery::page_size>("pageSize"),
  };
  static constexpr RecordTable<CollectionContactsQuery> kTable{"CollectionContactsQuery", kFields};
  return kTable;
}

const RecordTable<SaveLeadSourceInput>& record_table(std::type_identity<SaveLeadSourceInput>) {
  static constexpr FieldSpec<SaveLeadSourceInput> kFields[] = {
      field<&SaveLeadSourceInput::id>("id"),
      field<&SaveLeadSourceInput::name>("name"),
  };
  static constexpr RecordTable<SaveLeadSourceInput> kTable{"SaveLeadSourceInput", kFields};
  return kTable;
}

const RecordTable<LeadSourceActionInput>& record_table(std::type_identity<LeadSourceActionInput>) {
  static constexpr FieldSpec<LeadSourceActionInput> kFields[] = {
      field<&LeadSourceActionInput::id>("id"),
      field<&LeadSourceActionInput::confirmed>("confirmed"),
  };
  static constexpr RecordTable<LeadSourceActionInput> kTable{"LeadSourceActionInput", kFields};
  return kTable;
}

}  // namespace lumapost::collections

namespace lumapost::collections {

void write_json(json::JsonWriter& w, const LeadSource& s) {
  w.begin_object()
      .key("id").value(s.id)
      .key("name").value(s.name)
      .key("sourceKey").value(s.source_key)
      .key("isBuiltin").value(s.is_builtin)
      .key("isArchived").value(s.is_archived)
      .end_object();
}

void write_json(json::JsonWriter& w, const Tag& t) {
  w.begin_object()
      .key("id").value(t.id)
      .key("name").value(t.name)
      .key("color").value(t.color)
      .key("category").value(t.category)
      .key("usageCount").value(t.usage_count)
      .key("createdAt").value(t.created_at)
      .end_object();
}

void write_json(json::JsonWriter& w, const CollectionContact& c) {
  w.begin_object()
      .key("id").value(c.id)
      .key("displayName").value(c.display_name)
      .key("company").value(c.company)
      .key("phone").value(c.phone)
      .key("consentState").value(c.consent_state)
      .end_object();
}

void write_json(json::JsonWriter& w, const MembershipChangeResult& r) {
  w.begin_object().key("affected").value(r.affected).end_object();
}

}  // namespace lumapost::collections
