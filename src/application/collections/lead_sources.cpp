#include "application/collections/lead_sources.h"

namespace lumapost::collections {

Result<std::vector<LeadSource>> list_lead_source_records(db::Connection& db, bool include_archived) {
  LP_TRY(auto query, db.prepare("SELECT id, name, source_key, is_builtin, archived_at IS NOT NULL FROM lead_sources "
                                "WHERE workspace_id = 'local' AND (?1 OR archived_at IS NULL) "
                                "ORDER BY archived_at IS NOT NULL, is_builtin DESC, name COLLATE NOCASE, id"));
  query.bind(1, include_archived);
  std::vector<LeadSource> out;
  for (;;) {
    LP_TRY(const bool row, query.step());
    if (!row) return out;
    out.push_back(LeadSource{query.column_text(0), query.column_text(1), query.column_optional_text(2),
                             query.column_int64(3) != 0, query.column_int64(4) != 0});
  }
}

}  // namespace lumapost::collections
