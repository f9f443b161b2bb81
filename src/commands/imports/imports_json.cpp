/*
 * Defines the JSON tables declared in imports_json.h: argument tables that tie each member of an
 * import struct to the camelCase key the commands accept, and result writers that do the same for
 * the outgoing records. A key string here is the wire name, so renaming it changes what callers
 * must send or will read. Fields marked kDefaulted may be left out of the input, and
 * StartImportInput's short table takes its first two fields as the ones required in array form. An
 * ImportRow is written from its stored row, with `raw` passed through unparsed by w.raw and
 * `normalized` from the optional normalized record.
 */
#include "commands/imports/imports_json.h"

#include "application/imports/import_json.h"
#include "application/imports/normalized_row.h"
#include "infrastructure/json/field_writer.h"
#include "infrastructure/json/table_definition.h"

namespace lumapost::imports {
namespace {

using json::field;
using json::kDefaulted;

}  // namespace

// The pasted text arrives as `content` with a `label`, and stage_contact_import_paste hands it to
// stage_pasted_import unchanged.
LP_DEFINE_RECORD_TABLE(StagePasteInput, field<&R::content>("content"), field<&R::label>("label"))

LP_DEFINE_RECORD_TABLE(PrepareImportInput, field<&R::session_id>("sessionId"), field<&R::mapping>("mapping"),
                       field<&R::existing_policy>("existingPolicy"))

LP_DEFINE_RECORD_TABLE(ImportPreviewQuery, field<&R::session_id>("sessionId"), field<&R::status>("status"),
                       field<&R::page>("page"), field<&R::page_size>("pageSize"))

LP_DEFINE_RECORD_TABLE(ImportRowResolutionInput, field<&R::session_id>("sessionId"), field<&R::row_id>("rowId"),
                       field<&R::resolution>("resolution"))

LP_DEFINE_SHORT_RECORD_TABLE(StartImportInput, 2, field<&R::session_id>("sessionId"), field<&R::confirmed>("confirmed"),
                             field<&R::include_missing_required>("includeMissingRequired", kDefaulted))

LP_DEFINE_RECORD_TABLE(DuplicateQuery, field<&R::page>("page"), field<&R::page_size>("pageSize"))

LP_DEFINE_RECORD_TABLE(MergeContactsInput, field<&R::target_contact_id>("targetContactId"),
                       field<&R::source_contact_id>("sourceContactId"),
                       field<&R::use_source_fields>("useSourceFields", kDefaulted), field<&R::confirmed>("confirmed"))

void write_json(json::JsonWriter& w, const ImportSession& session) { write_import_session(w, session); }
// Sessions and staged imports delegate to the import module's own writers instead of a table here,
// so their JSON shape is defined there.
void write_json(json::JsonWriter& w, const StagedImport& staged) { write_staged_import(w, staged); }

// `first` and `second` are DuplicateCandidate values, each written by the DuplicateCandidate
// writer below.
LP_RECORD_WRITER(DuplicatePair, out<&R::identity_type>("identityType"), out<&R::identity_display>("identityDisplay"),
                 out<&R::first>("first"), out<&R::second>("second"))

LP_RECORD_WRITER(DuplicateCandidate, out<&R::id>("id"), out<&R::display_name>("displayName"), out<&R::phone>("phone"),
                 out<&R::email>("email"), out<&R::company>("company"), out<&R::tags>("tags"))

LP_RECORD_WRITER(MergeContactsResult, out<&R::target_contact_id>("targetContactId"),
                 out<&R::source_contact_id>("sourceContactId"), out<&R::moved_records>("movedRecords"))

LP_RECORD_WRITER(ImportRow, out<&R::stored, &StoredImportRow::id>("id"),
                 out<&R::stored, &StoredImportRow::row_number>("rowNumber"),
                 {"raw", [](json::JsonWriter& w, const R& row) { w.raw(row.stored.raw_json); }},
                 {"normalized",
                  [](json::JsonWriter& w, const R& row) {
                    // A row with no normalized record still gets the `normalized` key, written as
                    // an explicit null, so callers can rely on the key being present.
                    if (row.normalized) {
                      write_normalized_import_row(w, *row.normalized);
                    } else {
                      // Writes JSON null instead of skipping the key.
                      w.null();
                    }
                  }},
                 out<&R::stored, &StoredImportRow::status>("status"),
                 out<&R::stored, &StoredImportRow::error_code>("errorCode"),
                 out<&R::stored, &StoredImportRow::duplicate_of_row_number>("duplicateOfRowNumber"),
                 out<&R::stored, &StoredImportRow::existing_contact_id>("existingContactId"),
                 out<&R::stored, &StoredImportRow::imported_contact_id>("importedContactId"),
                 out<&R::stored, &StoredImportRow::resolution>("resolution"))

LP_RECORD_WRITER(ImportPreview, out<&R::session>("session"), out<&R::rows>("rows"), out<&R::page>("page"),
                 out<&R::page_size>("pageSize"), out<&R::total>("total"))

LP_RECORD_WRITER(StartImportResult, out<&R::session_id>("sessionId"), out<&R::job_id>("jobId"),
                 out<&R::queued_rows>("queuedRows"))

}  // namespace lumapost::imports
