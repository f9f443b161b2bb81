#include "commands/common/small_results.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const FileSaveResult& r) {
  w.begin_object()
      .key("fileName").value(r.file_name)
      .key("rows").value(r.rows)
      .key("cancelled").value(r.cancelled);
  if (r.download_url) w.key("downloadUrl").value(*r.download_url);
  w.end_object();
}

std::string serialize_file_save_result(const FileSaveResult& r) { return to_json_text(r); }

void write_json(json::JsonWriter& w, const BulkContactActionResult& r) {
  w.begin_object().key("affected").value(r.affected).end_object();
}

void write_json(json::JsonWriter& w, const ContactMergeResult& r) {
  w.begin_object()
      .key("targetContactId").value(r.target_contact_id)
      .key("sourceContactId").value(r.source_contact_id)
      .key("movedRecords").value(r.moved_records)
      .end_object();
}

void write_json(json::JsonWriter& w, const ContactSyncResult& r) {
  w.begin_object()
      .key("published").value(r.published)
      .key("applied").value(r.applied)
      .key("archived").value(r.archived)
      .key("deleted").value(r.deleted)
      .key("skipped").value(r.skipped)
      .key("completedAt").value(r.completed_at)
      .end_object();
}

}  // namespace lumapost
