#include "commands/imports/imports_json.h"

#include "application/imports/import_json.h"
#include "application/imports/normalized_row.h"

namespace lumapost::imports {
namespace {

using json::field;
using json::FieldSpec;
using json::kDefaulted;
using json::RecordTable;

}  // namespace

const RecordTable<StagePasteInput>& record_table(std::type_identity<StagePasteInput>) {
  static constexpr FieldSpec<StagePasteInput> kFields[] = {
      field<&StagePasteInput::content>("content"),
      field<&StagePasteInput::label>("label"),
  };
  static constexpr RecordTable<StagePasteInput> kTable{"StagePasteInput", kFields};
  return kTable;
}

const RecordTable<PrepareImportInput>& record_table(std::type_identity<PrepareImportInput>) {
  static constexpr FieldSpec<PrepareImportInput> kFields[] = {
      field<&PrepareImportInput::session_id>("sessionId"),
      field<&PrepareImportInput::mapping>("mapping"),
      field<&PrepareImportInput::existing_policy>("existingPolicy"),
  };
  static constexpr RecordTable<PrepareImportInput> kTable{"PrepareImportInput", kFields};
  return kTable;
}

const RecordTable<ImportPreviewQuery>& record_table(std::type_identity<ImportPreviewQuery>) {
  static constexpr FieldSpec<ImportPreviewQuery> kFields[] = {
      field<&ImportPreviewQuery::session_id>("sessionId"),
      field<&ImportPreviewQuery::status>("status"),
      field<&ImportPreviewQuery::page>("page"),
      field<&ImportPreviewQuery::page_size>("pageSize"),
  };
  static constexpr RecordTable<ImportPreviewQuery> kTable{"ImportPreviewQuery", kFields};
  return kTable;
}

const RecordTable<ImportRowResolutionInput>& record_table(std::type_identity<ImportRowResolutionInput>) {
  static constexpr FieldSpec<ImportRowResolutionInput> kFields[] = {
      field<&ImportRowResolutionInput::session_id>("sessionId"),
      field<&ImportRowResolutionInput::row_id>("rowId"),
      field<&ImportRowResolutionInput::resolution>("resolution"),
  };
  static constexpr RecordTable<ImportRowResolutionInput> kTable{"ImportRowResolutionInput", kFields};
  return kTable;
}

const RecordTable<StartImportInput>& record_table(std::type_identity<StartImportInput>) {
  static constexpr FieldSpec<StartImportInput> kFields[] = {
      field<&StartImportInput::session_id>("sessionId"),
      field<&StartImportInput::confirmed>("confirmed"),
      field<&StartImportInput::include_missing_required>("includeMissingRequired", kDefaulted),
  };
  static constexpr RecordTable<StartImportInput> kTable{"StartImportInput", kFields, false, 2};
  return kTable;
}

const RecordTable<DuplicateQuery>& record_table(std::type_identity<DuplicateQuery>) {
  static constexpr FieldSpec<DuplicateQuery> kFields[] = {
      field<&DuplicateQuery::page>("page"),
      field<&DuplicateQuery::page_size>("pageSize"),
  };
  static constexpr RecordTable<DuplicateQuery> kTable{"DuplicateQuery", kFields};
  return kTable;
}

const RecordTable<MergeContactsInput>& record_table(std::type_identity<MergeContactsInput>) {
  static constexpr FieldSpec<MergeContactsInput> kFields[] = {
      field<&MergeContactsInput::target_contact_id>("targetContactId"),
      field<&MergeContactsInput::source_contact_id>("sourceContactId"),
      field<&MergeContactsInput::use_source_fields>("useSourceFields", kDefaulted),
      field<&MergeContactsInput::confirmed>("confirmed"),
  };
  static constexpr RecordTable<MergeContactsInput> kTable{"MergeContactsInput", kFields};
  return kTable;
}

void write_json(json::JsonWriter& w, const ImportSession& session) { write_import_session(w, session); }
void write_json(json::JsonWriter& w, const StagedImport& staged) { write_staged_import(w, staged); }

void write_json(json::JsonWriter& w, const DuplicatePair& pair) {
  w.begin_object().key("identityType").value(pair.identity_type).key("identityDisplay").value(pair.identity_display);
  w.key("first");
  write_json(w, pair.first);
  w.key("second");
  write_json(w, pair.second);
  w.end_object();
}

void write_json(json::JsonWriter& w, const DuplicateCandidate& candidate) {
  w.begin_object().key("id").value(candidate.id).key("displayName").value(candidate.display_name);
  w.key("phone").value(candidate.phone).key("email").value(candidate.email).key("company").value(candidate.company);
  w.key("tags").begin_array();
  for (const std::string& tag : candidate.tags) w.value(tag);
  w.end_array().end_object();
}

void write_json(json::JsonWriter& w, const MergeContactsResult& result) {
  w.begin_object().key("targetContactId").value(result.target_contact_id);
  w.key("sourceContactId").value(result.source_contact_id).key("movedRecords").value(result.moved_records);
  w.end_object();
}

void write_json(json::JsonWriter& w, const ImportRow& row) {
  const StoredImportRow& r = row.stored;
  w.begin_object().key("id").value(r.id).key("rowNumber").value(r.row_number);
  w.key("raw").raw(r.raw_json).key("normalized");
  if (row.normalized) {
    write_normalized_import_row(w, *row.normalized);
  } else {
    w.null();
  }
  w.key("status").value(r.status)
      .key("errorCode").value(r.error_code)
      .key("duplicateOfRowNumber").value(r.duplicate_of_row_number)
      .key("existingContactId").value(r.existing_contact_id)
      .key("importedContactId").value(r.imported_contact_id)
      .key("resolution").value(r.resolution)
      .end_object();
}

void write_json(json::JsonWriter& w, const ImportPreview& preview) {
  w.begin_object().key("session");
  write_import_session(w, preview.session);
  w.key("rows").begin_array();
  for (const ImportRow& row : preview.rows) write_json(w, row);
  w.end_array();
  w.key("page").value(preview.page).key("pageSize").value(preview.page_size).key("total").value(preview.total);
  w.end_object();
}

void write_json(json::JsonWriter& w, const StartImportResult& result) {
  w.begin_object().key("sessionId").value(result.session_id).key("jobId").value(result.job_id);
  w.key("queuedRows").value(result.queued_rows).end_object();
}

}  // namespace lumapost::imports
