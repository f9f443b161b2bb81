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

}  // namespace lumapost::collections
