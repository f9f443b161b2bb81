/*
 * Writes the shared result records as JSON objects whose keys follow their row lists.
 * FileSaveResult is written by hand so that its optional download address can be left out entirely
 * instead of being written as null. The other three records are written from their row tables
 * alone.
 */
#include "commands/common/small_results.h"

#include "infrastructure/json/field_writer.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const FileSaveResult& r) {
  w.begin_object();
  json::write_members(w, r,
                      LP_RECORD_ROWS(FileSaveResult, out<&R::file_name>("fileName"), out<&R::rows>("rows"),
                                     out<&R::cancelled>("cancelled")));
  // Only a file handed to the browser has a download address.
  if (r.download_url) w.key("downloadUrl").value(*r.download_url);
  w.end_object();
}

// Returns the same text that the writer above produces, as a standalone string.
std::string serialize_file_save_result(const FileSaveResult& r) { return to_json_text(r); }

// The single row means the reply is exactly {"affected":n}.
LP_RECORD_WRITER(BulkContactActionResult, out<&R::affected>("affected"))

LP_RECORD_WRITER(ContactMergeResult, out<&R::target_contact_id>("targetContactId"),
                 out<&R::source_contact_id>("sourceContactId"), out<&R::moved_records>("movedRecords"))

LP_RECORD_WRITER(ContactSyncResult, out<&R::published>("published"), out<&R::applied>("applied"),
                 out<&R::archived>("archived"), out<&R::deleted>("deleted"), out<&R::skipped>("skipped"),
                 out<&R::completed_at>("completedAt"))

}  // namespace lumapost
