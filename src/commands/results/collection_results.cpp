/*
 * Writes lead sources, tags, tag members and membership-change counts as JSON objects, emitting
 * each key in a fixed order by chaining calls on one JsonWriter.
 */
#include "commands/results/collection_results.h"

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

// Only the summary a tag-member list shows (id, names, phone and consent), not the full contact
// record.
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
  // A single-member object, so a membership change answers {"affected": n}, where n is the count
  // the module reported.
  w.begin_object().key("affected").value(r.affected).end_object();
}

}  // namespace lumapost::collections
